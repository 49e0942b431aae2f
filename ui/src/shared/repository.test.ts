import { describe, expect, it } from "vitest";
import { liveUpstream, pickingWaysOut, readBranches, readHistory, readRemotes, readRepositoryStatus, readSavedRepositories } from "./repository";
import { branchRecord, historyEntry, repositoryStatus } from "./testing/fixtures";

describe("upstream readers", () => {
  it.each([
    ["tracked", { upstream: "origin/main", upstreamGone: false }, "origin/main", false],
    ["gone from the remote", { upstream: "origin/main", upstreamGone: true }, "origin/main", true],
    ["without upstream", { upstream: null, upstreamGone: false }, null, false],
    ["with an empty upstream", { upstream: "", upstreamGone: false }, null, false],
  ])("a status and a branch %s", (_name, fields, upstream, gone) => {
    const status = readRepositoryStatus(repositoryStatus({ root: "/r", ...fields }));
    expect([status.upstream, status.upstreamGone]).toEqual([upstream, gone]);
    const [branch] = readBranches([branchRecord("main", { current: true, ...fields })]);
    expect([branch.upstream, branch.upstreamGone]).toEqual([upstream, gone]);
    expect(liveUpstream(branch)).toBe(gone ? null : upstream);
  });
});

const conflicted = { path: "a", oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" };

// The answers as the backend writes them read whole; list entries that are not records are left out.
describe("repository answer readers", () => {
  it.each([
    ["a status with a conflicted file", readRepositoryStatus, repositoryStatus({ clean: false, files: [conflicted] }), repositoryStatus({ clean: false, files: [conflicted] })],
    ["a history", readHistory, [historyEntry("b", ["a"]), "bad"], [historyEntry("b", ["a"])]],
    ["a history that is no list", readHistory, null, []],
    ["the remotes", readRemotes, [{ name: "origin", fetchUrl: "f", pushUrl: "p" }, 3], [{ name: "origin", fetchUrl: "f", pushUrl: "p" }]],
    ["the branches", readBranches, [branchRecord("main", { current: true, ahead: 2 })], [branchRecord("main", { current: true, ahead: 2 })]],
    [
      "the saved repositories, leaving out one without a path",
      readSavedRepositories,
      [{ path: "/r", name: "r", lastOpenedAt: 5 }, { path: "", name: "x", lastOpenedAt: 1 }],
      [{ path: "/r", name: "r", lastOpenedAt: 5 }],
    ],
  ] as [string, (value: unknown) => unknown, unknown, unknown][])("reads %s", (_, read, answer, model) => {
    expect(read(answer)).toEqual(model);
  });

  // A field the backend always sends that is missing or mistyped is a mismatch to see at once.
  it.each([
    ["a status that is no status", readRepositoryStatus, { branch: "main" }, /La respuesta del estado del repositorio no es válida/],
    ["a status without its merge state", readRepositoryStatus, { ...repositoryStatus(), mergeInProgress: undefined }, /"mergeInProgress" should be a boolean/],
    ["a status with a count in text", readRepositoryStatus, repositoryStatus({ ahead: "1" as unknown as number }), /"ahead" should be a number/],
    ["a status without its upstream state", readRepositoryStatus, { ...repositoryStatus(), upstreamGone: undefined }, /"upstreamGone" should be a boolean/],
    ["a status whose upstream is no text", readRepositoryStatus, { ...repositoryStatus(), upstream: 1 }, /"upstream" should be a string or null/],
    ["a status whose files are no list", readRepositoryStatus, { ...repositoryStatus(), files: null }, /"files" should be a array/],
    ["a status file without its kind", readRepositoryStatus, repositoryStatus({ files: [{ ...conflicted, kind: undefined as unknown as string }] }), /"kind" should be a string/],
    ["a history entry without its short hash", readHistory, [{ ...historyEntry("b", []), shortHash: undefined }], /"shortHash" should be a string/],
    ["a history entry whose refs are no list", readHistory, [{ ...historyEntry("b", []), refs: "main" }], /"refs" should be a array/],
    ["a remote without its push URL", readRemotes, [{ name: "origin", fetchUrl: "f" }], /"pushUrl" should be a string/],
    ["a branch without its counts", readBranches, [{ name: "main", current: true, upstream: null, upstreamGone: false }], /"ahead" should be a number/],
    ["a branch without its current flag", readBranches, [{ ...branchRecord("main"), current: undefined }], /"current" should be a boolean/],
    ["a saved repository without its name", readSavedRepositories, [{ path: "/r", lastOpenedAt: 5 }], /"name" should be a string/],
    ["a saved repository without its opening time", readSavedRepositories, [{ path: "/r", name: "r" }], /"lastOpenedAt" should be a number/],
  ] as [string, (value: unknown) => unknown, unknown, RegExp][])("refuses %s", (_, read, answer, message) => {
    expect(() => read(answer)).toThrow(message);
  });
});

// A cherry-pick or revert interrupted before its commit has nothing of Git's left to continue:
// only the way back to its start is offered for it.
describe("the ways out of a pending cherry-pick or revert", () => {
  it.each([
    ["nothing pending", {}, null],
    ["a cherry-pick Git stopped", { cherryPickInProgress: true }, { picking: "cherry-pick", canContinue: true }],
    ["a revert Git stopped", { revertInProgress: true }, { picking: "revert", canContinue: true }],
    ["a revert interrupted before its commit", { revertInProgress: true, pickInterrupted: true }, { picking: "revert", canContinue: false }],
    ["a cherry-pick interrupted before its commit", { cherryPickInProgress: true, pickInterrupted: true }, { picking: "cherry-pick", canContinue: false }],
    ["a rebase's step left beside the rebase", { rebaseInProgress: true, cherryPickInProgress: true }, null],
    ["a revert's state beside a rebase", { rebaseInProgress: true, revertInProgress: true }, null],
  ])("with %s", (_name, fields, expected) => {
    expect(pickingWaysOut(readRepositoryStatus(repositoryStatus({ root: "/r", clean: false, ...fields })))).toEqual(expected);
  });

  it("reads a status without its interruption as one that can be continued", () => {
    expect(() => readRepositoryStatus({ ...repositoryStatus({ revertInProgress: true }), pickInterrupted: "yes" })).toThrow(/"pickInterrupted" should be a boolean/);
  });
});
