import { describe, expect, it } from "vitest";
import { worktreeRecord } from "../shared/testing/fixtures";
import type { GitBranch } from "../shared/repository";
import { availableBranches, canRemoveWorktree, initialWorktreeForm, switchChoices, worktreeFormProblem, worktreeLabel, worktreeState } from "./worktreeForm";

const branch = (name: string, current = false): GitBranch => ({ name, current, upstream: null, ahead: 0, behind: 0 });
const worktree = worktreeRecord;

const branches = [branch("main", true), branch("feature"), branch("fix")];
const main = worktree("/r", { branch: "main", isMain: true });
const commit = { hash: "abcdef0123456789", shortHash: "abcdef0", subject: "Arreglo" };

describe("the form on opening", () => {
  it.each([
    ["a preferred commit starts in commit mode at it", [main], "feature", commit, { mode: "commit", existingBranch: "feature", startPoint: commit.hash }],
    ["a preferred branch that is free is chosen", [main], "fix", null, { mode: "existing", existingBranch: "fix", startPoint: "main" }],
    ["a preferred branch that has a worktree is not offered", [main, worktree("/w", { branch: "fix" })], "fix", null, { mode: "existing", existingBranch: "feature" }],
    ["every branch used: a new branch", [main, worktree("/a", { branch: "feature" }), worktree("/b", { branch: "fix" })], null, null, { mode: "new", existingBranch: "" }],
  ] as const)("%s", (_, worktrees, preferred, preferredCommit, expected) => {
    expect(initialWorktreeForm(branches, worktrees, preferred, preferredCommit)).toMatchObject(expected);
  });

  it("starts a new branch at HEAD without a current branch", () => {
    expect(initialWorktreeForm([branch("a")], [], null, null).startPoint).toBe("HEAD");
  });

  it("offers the branches no worktree has", () => {
    expect(availableBranches(branches, [main, worktree("/w", { branch: "fix" })]).map((item) => item.name)).toEqual(["feature"]);
  });
});

describe("the form's own checks", () => {
  const base = { location: "/tmp/w", mode: "existing" as const, existingBranch: "feature", newBranch: "", startPoint: "HEAD" };
  it.each([
    [{ location: "  " }, null, "Elige una ubicación para el worktree."],
    [{ existingBranch: "" }, null, "Selecciona una rama local."],
    [{ mode: "new" as const, newBranch: " " }, null, "Escribe el nombre de la nueva rama."],
    [{ mode: "commit" as const }, null, "No se pudo resolver el commit seleccionado."],
    [{ mode: "commit" as const }, commit, null],
    [{}, null, null],
  ])("%j gives %s", (change, preferredCommit, expected) => {
    expect(worktreeFormProblem({ ...base, ...change }, preferredCommit)).toBe(expected);
  });
});

describe("a listed worktree", () => {
  it.each([
    [worktree("/b", { bare: true, branch: "x" }), "Repositorio bare"],
    [worktree("/b", { branch: "feature" }), "feature"],
    [worktree("/b", { detached: true }), "HEAD separado · 0123456"],
    [worktree("/b", { detached: true, shortHead: "" }), "HEAD separado · sin HEAD"],
    [worktree("/b"), "Sin rama asociada"],
  ])("%j reads %s", (item, label) => {
    expect(worktreeLabel(item)).toBe(label);
  });

  it.each([
    [{ locked: true }, "Bloqueado"],
    [{ locked: true, lockReason: "disco externo", prunable: true }, "Bloqueado: disco externo · Podable"],
    [{ prunable: true, prunableReason: "gitdir file points to non-existent location" }, "Podable: gitdir file points to non-existent location"],
    [{}, ""],
  ])("state of %j", (change, expected) => {
    expect(worktreeState(worktree("/b", change))).toBe(expected);
  });

  it.each([
    ["the main one", main, "/elsewhere", false, false],
    ["the open one", worktree("/w", { branch: "fix" }), "/w", false, false],
    ["a locked one", worktree("/w", { locked: true }), "/r", false, false],
    ["one locked by someone", worktree("/w", { locked: true, lockReason: "disco externo" }), "/r", false, false],
    ["one a killed creation left locked", worktree("/w", { locked: true, lockReason: "initializing" }), "/r", false, true],
    ["a prunable one", worktree("/w", { prunable: true }), "/r", false, false],
    ["during an action", worktree("/w"), "/r", true, false],
    ["another clean one", worktree("/w"), "/r", false, true],
  ])("removal of %s: %s", (_, item, root, busy, expected) => {
    expect(canRemoveWorktree(item, root, busy)).toBe(expected);
  });

  it("switches only to its own branch or one no worktree has", () => {
    const other = worktree("/w", { branch: "fix" });
    expect(switchChoices(branches, [main, other], other)).toEqual(["feature", "fix"]);
  });
});
