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
