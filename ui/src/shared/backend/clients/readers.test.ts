import { describe, expect, it } from "vitest";
import { readBranchComparison, readChangedFiles, readCommitDetail, readCommitFileDiff } from "./commits";
import { readFileDiff, readFilePreview } from "./diffs";
import { readAuthorProfile } from "./providers";
import { readShells } from "./settings";

// Each reader turns whatever the backend answered into a whole model: missing
// or mistyped fields take their empty value, and records that are not records are left out.
describe("answer readers", () => {
  it.each([
    ["a commit detail", readCommitDetail, null, { hash: "", shortHash: "", parents: [], subject: "", body: "", authorName: "", authorEmail: "", authoredAt: "", files: [] }],
    [
      "a commit detail with mistyped fields",
      readCommitDetail,
      { hash: "abc", parents: ["p1", 2, null], subject: 3, files: [{ path: "a", oldPath: 5, status: "M" }, "bad", null] },
      { hash: "abc", shortHash: "", parents: ["p1"], subject: "", body: "", authorName: "", authorEmail: "", authoredAt: "", files: [{ path: "a", oldPath: null, status: "M" }] },
    ],
    [
      "a commit file diff",
      readCommitFileDiff,
      { path: "a", commitHash: "c", parentHash: 1, diff: "d", contents: { before: "x", after: 2 } },
      { path: "a", commitHash: "c", parentHash: null, diff: "d", contents: { before: "x", after: null } },
    ],
    ["a commit file diff without contents", readCommitFileDiff, "text", { path: "", commitHash: "", parentHash: null, diff: "", contents: { before: null, after: null } }],
    [
      "a comparison",
      readBranchComparison,
      { leftBranch: "main", rightBranch: 4, leftOnlyCommits: 2, rightOnlyCommits: "3", files: [{ path: "b", oldPath: "a", status: "R" }], diff: null },
      { leftBranch: "main", rightBranch: "", leftOnlyCommits: 2, rightOnlyCommits: 0, files: [{ path: "b", oldPath: "a", status: "R" }], diff: "" },
    ],
    ["changed files that are no list", readChangedFiles, { path: "a" }, []],
    [
      "a work-tree file diff",
      readFileDiff,
      { path: "a", oldPath: null, staged: "s", unstaged: 1, stagedContents: { before: "b", after: "a" }, unstagedContents: null },
      { path: "a", oldPath: null, staged: "s", unstaged: "", stagedContents: { before: "b", after: "a" }, unstagedContents: { before: null, after: null } },
    ],
    [
      "a file preview",
      readFilePreview,
      { kind: "image", before: { status: "ok", size: 3, base64: "AAA" }, after: 7 },
      {
        mimeType: "application/octet-stream",
        kind: "image",
        before: { status: "ok", size: 3, base64: "AAA" },
        after: { status: "unavailable", size: null, base64: null },
      },
    ],
    ["an author profile", readAuthorProfile, { avatarUrl: "https://a/x.png", profileUrl: "" }, { avatarUrl: "https://a/x.png", profileUrl: null }],
    ["an author profile that is no record", readAuthorProfile, "x", null],
    [
      "the terminal shells",
      readShells,
      [{ id: "bash", label: "Bash", isDefault: true }, { id: "zsh" }, { id: "sh", label: "sh", isDefault: "yes" }, null],
      [
        { id: "bash", label: "Bash", isDefault: true },
        { id: "sh", label: "sh", isDefault: false },
      ],
    ],
  ] as [string, (value: unknown) => unknown, unknown, unknown][])("reads %s", (_, read, answer, model) => {
    expect(read(answer)).toEqual(model);
  });
});
