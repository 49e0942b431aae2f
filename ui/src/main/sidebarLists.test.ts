import { describe, expect, it, vi } from "vitest";
import { emptyData } from "../session";
import { repositoryStatus } from "../shared/testing/fixtures";
import { branchChangeReload, sidebarListsOf } from "./sidebarLists";

describe("branch changes reload only what they touched", () => {
  it.each([
    ["head", ["history", "branches", "remoteBranches"], true],
    ["branch", ["history", "branches"], false],
    ["upstream", ["branches"], false],
    ["remote-branch", ["history", "branches", "remoteBranches"], false],
  ] as const)("a %s change reads %j", async (change, lists, selectHead) => {
    const reload = vi.fn(() => Promise.resolve(repositoryStatus({ root: "/r" })));
    await branchChangeReload("/r", reload)(change);
    expect(reload).toHaveBeenCalledWith("/r", { operation: "Pull", lists, selectHead });
  });
});

describe("branch sections", () => {
  const host = { localRows: "local", remoteRows: "remote", onAddRemote: vi.fn() };
  it("say when there is nothing to list", () => {
    const [local, remote] = sidebarListsOf({ ...emptyData, firstLoad: false }, undefined, host);
    expect(local).toMatchObject({ empty: "No hay ramas locales.", skeletonRows: 4 });
    expect(remote).toMatchObject({ empty: "Añade un remoto con el botón +.", skeletonRows: 3 });
  });

  it("draw the branch area's rows, and a remote without branches still shows its node", () => {
    const data = { ...emptyData, firstLoad: false, branches: [{ name: "main", current: true, upstream: null, ahead: 0, behind: 0 }], remotes: [{ name: "origin", fetchUrl: "", pushUrl: "" }] };
    const [local, remote] = sidebarListsOf(data, undefined, host);
    expect(local).toMatchObject({ rows: "local", items: ["main"] });
    expect(local.empty).toBeUndefined();
    expect(remote).toMatchObject({ rows: "remote" });
    expect(remote.empty).toBeUndefined();
  });
});

describe("the worktree section", () => {
  const worktree = (path: string, branch: string | null, isMain = false) => ({
    path,
    head: "abcdef1234",
    shortHead: "abcdef1",
    branch,
    detached: branch === null,
    bare: false,
    locked: false,
    prunable: false,
    lockReason: null,
    prunableReason: null,
    isMain,
  });
  const host = { localRows: "local", remoteRows: "remote", worktrees: { repoPath: "/w/r", openFolder: vi.fn(), openManager: vi.fn() } };
  const section = (data: Parameters<typeof sidebarListsOf>[0], branchHost: Parameters<typeof sidebarListsOf>[2] = host) =>
    sidebarListsOf(data, undefined, branchHost).find((list) => list.key === "worktrees")!;

  it("counts the worktrees by branch or detached head, and says when Git lists none", () => {
    const data = { ...emptyData, firstLoad: false, worktrees: [worktree("/w/r", "main", true), worktree("/w/d", null)] };
    expect(section(data)).toMatchObject({ title: "Worktrees", items: ["main", "HEAD abcdef1"], skeletonRows: 2 });
    expect(section(data).empty).toBeUndefined();
    expect(section({ ...emptyData, firstLoad: false }).empty).toBe("No hay worktrees registrados.");
  });

  it("has a button that opens the manager, and plain rows without a host", () => {
    const withHost = section({ ...emptyData, firstLoad: false });
    expect(withHost.headAction).toBeTruthy();
    expect(withHost.rows).toBeTruthy();
    const plain = section({ ...emptyData, firstLoad: false }, { localRows: "local", remoteRows: "remote" });
    expect(plain.headAction).toBeUndefined();
    expect(plain.rows).toBeUndefined();
  });
});
