import { describe, expect, it } from "vitest";
import { readBranchComparison, readChangedFiles, readCommitDetail, readCommitFileDiff } from "./commits";
import { readFastForwardPreview } from "./branches";
import { readFileDiff, readFilePreview } from "./diffs";
import { readAuthorProfile } from "./providers";
import { readGlobalIdentity } from "../../identity/commitIdentity";
import { readGitEnvironment, readShells } from "./settings";
import { readRebasePushState } from "./sync";
import { readWorktreeRemovalCheck, readWorktrees } from "./worktrees";

// Each reader turns the backend's answer into a whole model: optional fields that are absent
// or mistyped read as null, and list entries that are not records are left out.
describe("answer readers", () => {
  it.each([
    [
      "a commit detail, leaving out parents and files that are no text or record",
      readCommitDetail,
      {
        hash: "abc",
        shortHash: "ab",
        parents: ["p1", 2, null],
        subject: "s",
        body: "",
        authorName: "A",
        authorEmail: "a@x",
        authoredAt: "2026-01-01T00:00:00Z",
        files: [{ path: "a", oldPath: 5, status: "M" }, "bad", null],
      },
      {
        hash: "abc",
        shortHash: "ab",
        parents: ["p1"],
        subject: "s",
        body: "",
        authorName: "A",
        authorEmail: "a@x",
        authoredAt: "2026-01-01T00:00:00Z",
        files: [{ path: "a", oldPath: null, status: "M" }],
      },
    ],
    [
      "a commit file diff",
      readCommitFileDiff,
      { path: "a", commitHash: "c", parentHash: 1, diff: "d", contents: { before: "x", after: 2 } },
      { path: "a", commitHash: "c", parentHash: null, diff: "d", contents: { before: "x", after: null } },
    ],
    [
      "a comparison",
      readBranchComparison,
      { leftBranch: "main", rightBranch: "b", leftOnlyCommits: 2, rightOnlyCommits: 3, files: [{ path: "b", oldPath: "a", status: "R" }], diff: "" },
      { leftBranch: "main", rightBranch: "b", leftOnlyCommits: 2, rightOnlyCommits: 3, files: [{ path: "b", oldPath: "a", status: "R" }], diff: "" },
    ],
    ["changed files that are no list", readChangedFiles, { path: "a" }, []],
    ["no rebase push state", readRebasePushState, null, null],
    [
      "a work-tree file diff",
      readFileDiff,
      { path: "a", oldPath: null, staged: "s", unstaged: "", stagedContents: { before: "b", after: "a" }, unstagedContents: null },
      { path: "a", oldPath: null, staged: "s", unstaged: "", stagedContents: { before: "b", after: "a" }, unstagedContents: { before: null, after: null } },
    ],
    [
      "a file preview",
      readFilePreview,
      { mimeType: "image/png", kind: "image", before: { status: "ok", size: 3, base64: "AAA" }, after: { status: "missing", size: null, base64: null } },
      {
        mimeType: "image/png",
        kind: "image",
        before: { status: "ok", size: 3, base64: "AAA" },
        after: { status: "missing", size: null, base64: null },
      },
    ],
    ["an author profile", readAuthorProfile, { avatarUrl: "https://a/x.png", profileUrl: "" }, { avatarUrl: "https://a/x.png", profileUrl: null }],
    ["an author profile that is no record", readAuthorProfile, "x", null],
    [
      "the terminal shells",
      readShells,
      [{ id: "bash", label: "Bash", isDefault: true }, null, { id: "sh", label: "sh", isDefault: false }],
      [
        { id: "bash", label: "Bash", isDefault: true },
        { id: "sh", label: "sh", isDefault: false },
      ],
    ],
    [
      "the Git environment",
      readGitEnvironment,
      { os: "linux", version: "git version 2.39.5", executable: "/usr/bin/git", installed: true, compatible: true, minimumVersion: "2.25.0", error: null },
      { version: "git version 2.39.5", installed: true, compatible: true, error: null },
    ],
    ["a missing Git", readGitEnvironment, { version: null, installed: false, compatible: false, error: "No se encontró Git." }, { version: null, installed: false, compatible: false, error: "No se encontró Git." }],
    ["the global identity", readGlobalIdentity, { name: " Ana ", email: "ana@x", source: "global" }, { name: "Ana", email: "ana@x", source: "global" }],
    ["a global identity without values", readGlobalIdentity, { name: null, email: null, source: "missing" }, { name: null, email: null, source: "missing" }],
  ] as [string, (value: unknown) => unknown, unknown, unknown][])("reads %s", (_, read, answer, model) => {
    expect(read(answer)).toEqual(model);
  });

  // A field the backend always sends that is missing or mistyped is a mismatch to see at once.
  it.each([
    ["a commit detail without its short hash", readCommitDetail, { hash: "abc" }, /"shortHash" should be a string/],
    ["a commit detail whose files are no list", readCommitDetail, { hash: "a", shortHash: "a", parents: [], subject: "", body: "", authorName: "", authorEmail: "", authoredAt: "", files: null }, /"files" should be a array/],
    ["a changed file without a status", readChangedFiles, [{ path: "a", oldPath: null }], /"status" should be a string/],
    ["a commit file diff that is no record", readCommitFileDiff, "text", /"path" should be a string/],
    ["a comparison with a count in text", readBranchComparison, { leftBranch: "main", rightBranch: "b", leftOnlyCommits: 2, rightOnlyCommits: "3" }, /"rightOnlyCommits" should be a number/],
    ["a work-tree file diff with a mistyped side", readFileDiff, { path: "a", oldPath: null, staged: "s", unstaged: 1 }, /"unstaged" should be a string/],
    ["a file preview without its type", readFilePreview, { kind: "image" }, /"mimeType" should be a string/],
    ["a file preview with a side that is no record", readFilePreview, { mimeType: "image/png", kind: "image", before: { status: "ok", size: 3, base64: "AAA" }, after: 7 }, /"status" should be a string/],
    ["a worktree without its lock state", readWorktrees, [{ path: "/w", head: "h", shortHead: "h", detached: false, bare: false }], /"locked" should be a boolean/],
    ["a removal check without its ignored files", readWorktreeRemovalCheck, { head: "h", lostCommits: 0, lostCommitsMessage: null }, /"ignoredFiles" should be a array/],
    ["a fast-forward preview without its verdict", readFastForwardPreview, { status: "fast-forward", unavailableReason: null }, /"canMerge" should be a boolean/],
    ["a rebase push state without its upstream", readRebasePushState, { branch: "feat" }, /"upstream" should be a string/],
    ["a terminal shell without its label", readShells, [{ id: "zsh", isDefault: false }], /"label" should be a string/],
    ["a terminal shell whose default mark is no flag", readShells, [{ id: "sh", label: "sh", isDefault: "yes" }], /"isDefault" should be a boolean/],
    ["a Git environment without its installed flag", readGitEnvironment, { version: null, compatible: false, error: null }, /"installed" should be a boolean/],
    ["a global identity without its source", readGlobalIdentity, { name: "Ana", email: "ana@x" }, /"source" should be a string/],
  ] as [string, (value: unknown) => unknown, unknown, RegExp][])("refuses %s", (_, read, answer, message) => {
    expect(() => read(answer)).toThrow(message);
  });
});
