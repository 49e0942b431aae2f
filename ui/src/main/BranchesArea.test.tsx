import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { useState, type ReactElement, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyData, type RepositoryData } from "../session";
import type { GitWorktree } from "../shared/backend/clients/worktrees";
import { ConfirmProvider } from "../shared/confirm";
import type { OverlayScreen } from "../shared/screens";
import { repositoryStatus, worktreeRecord } from "../shared/testing/fixtures";
import { linkedWorktreeBranches, useBranchesArea, type BranchesAreaInput } from "./BranchesArea";

afterEach(cleanup);

const worktree = (path: string, branch: string | null, change: Partial<GitWorktree> = {}): GitWorktree =>
  worktreeRecord(path, { head: "abcdef1234", shortHead: "abcdef1", branch, detached: branch === null, ...change });

describe("the branches linked worktrees hold", () => {
  const loaded = { ...emptyData, firstLoad: false };
  it.each<[string, Partial<RepositoryData>, string[] | null]>([
    ["unknown before the first load", { firstLoad: true, worktrees: [worktree("/w/b", "b")] }, null],
    ["unknown when the worktrees could not be read", { failed: new Set(["worktrees"]) }, null],
    ["the linked ones' branches, not the main one's nor a detached head", { worktrees: [worktree("/w/r", "main", { isMain: true }), worktree("/w/b", "b"), worktree("/w/d", null)] }, ["b"]],
  ])("are %s", (_, change, expected) => {
    const found = linkedWorktreeBranches({ ...loaded, ...change });
    expect(found === null ? null : [...found]).toEqual(expected);
  });
});

// The branch area over a session with one remote, its branch and the given worktrees.
function branchArea(worktrees: GitWorktree[]) {
  const data: RepositoryData = {
    ...emptyData,
    firstLoad: false,
    branches: [{ name: "main", current: true, upstream: "origin/main", ahead: 0, behind: 0 }, { name: "b", current: false, upstream: null, ahead: 0, behind: 0 }],
    remoteBranches: ["origin/main"],
    remotes: [{ name: "origin", fetchUrl: "/srv/origin.git", pushUrl: "" }],
    worktrees,
  };
  const openWorktrees = vi.fn();
  const host = {
    openInTab: vi.fn((path: string) => (path === "/w/gone" ? Promise.reject("La carpeta «/w/gone» no existe.") : Promise.resolve())),
    openManager: vi.fn(),
    showMessage: vi.fn(),
  };
  const wrapper = ({ children }: { children: ReactNode }) => <ConfirmProvider>{children}</ConfirmProvider>;
  const hook = renderHook(
    () => {
      const [overlay, setOverlay] = useState<OverlayScreen | null>(null);
      const input = {
        session: { active: repositoryStatus({ root: "/w/r" }), data },
        store: { reload: vi.fn(() => Promise.resolve(repositoryStatus())), openInTab: host.openInTab },
        layers: { overlay, setOverlay, openWorktrees },
        actions: { openManager: host.openManager },
        notifications: { showMessage: host.showMessage, showProgress: vi.fn(), clearMessages: vi.fn() },
        remote: { running: null, publishBranchFlow: vi.fn() },
        history: { comparisonLoading: false, compareBranches: vi.fn() },
        tags: { openTagDialog: vi.fn() },
        operations: { busy: false, merge: { openWithBranches: vi.fn(), dropBranch: vi.fn() }, rebase: { openWithBranches: vi.fn() } },
        openExternalLink: vi.fn(),
      } as unknown as BranchesAreaInput;
      return { area: useBranchesArea(input), overlay, setOverlay };
    },
    { wrapper },
  );
  return { hook, openWorktrees, host };
}

describe("the branch area in the window", () => {
  it("opens the remote manager on the remote whose settings button was pressed, and forgets it once the manager closes", () => {
    const { hook } = branchArea([]);
    render(<ul>{hook.result.current.area.remoteRows}</ul>);
    act(() => fireEvent.click(screen.getByRole("button", { name: "Administrar remoto origin" })));
    expect(hook.result.current.overlay).toBe("remotes");
    expect(hook.result.current.area.focusRemote).toBe("origin");
    act(() => hook.result.current.setOverlay(null));
    expect(hook.result.current.area.focusRemote).toBeNull();
  });

  it("gives the Worktrees section the open repository, the manager and an opening that reports its failure", async () => {
    const { hook, host } = branchArea([]);
    const worktrees = hook.result.current.area.worktreeHost!;
    expect(worktrees.repoPath).toBe("/w/r");
    worktrees.openManager();
    expect(host.openManager).toHaveBeenCalledWith("worktrees");
    worktrees.openFolder("/w/r-b");
    worktrees.openFolder("/w/gone");
    await vi.waitFor(() => expect(host.showMessage).toHaveBeenCalledWith("La carpeta «/w/gone» no existe.", "error", undefined, undefined, { errorKind: "other" }));
    expect(host.openInTab.mock.calls).toEqual([["/w/r-b"], ["/w/gone"]]);
    expect(host.showMessage).toHaveBeenCalledTimes(1);
  });

  it("hands the sidebar's trees the same handlers on every render, so unchanged trees are not drawn again", () => {
    const { hook } = branchArea([]);
    const before = hook.result.current.area;
    hook.rerender();
    const after = hook.result.current.area;
    for (const rows of ["localRows", "remoteRows"] as const) {
      const [old, now] = [before[rows] as ReactElement<Record<string, unknown>>, after[rows] as ReactElement<Record<string, unknown>>];
      for (const handler of ["onToggle", "onLocal", "onRemote", "onMenu", "onCloseMenu", "onDropBranch", "onManageRemote"]) expect(now.props[handler]).toBe(old.props[handler]);
    }
  });

  it.each([
    ["a linked worktree has checked out", [worktree("/w/r", "main", { isMain: true }), worktree("/w/b", "b")], "Ya tiene un worktree", true],
    ["no linked worktree holds", [worktree("/w/r", "main", { isMain: true })], "Crear worktree desde b", false],
  ])("the menu of a branch %s offers %j", (_, worktrees, label, disabled) => {
    const { hook } = branchArea(worktrees);
    render(<ul>{hook.result.current.area.localRows}</ul>);
    act(() => fireEvent.contextMenu(screen.getByText("b")));
    render(<>{hook.result.current.area.overlays}</>);
    expect(screen.getByRole<HTMLButtonElement>("menuitem", { name: label }).disabled).toBe(disabled);
  });

  it("draws no row's tooltip over the branch menu opened on it, and gives the rows their tooltips back once it closes", () => {
    const { hook } = branchArea([]);
    render(<ul>{hook.result.current.area.localRows}</ul>);
    const row = screen.getByText("b").closest("button") as HTMLButtonElement;
    expect(row.title).toBe("Cambiar a b · clic derecho para opciones");
    act(() => fireEvent.contextMenu(row));
    const layers = render(<>{hook.result.current.area.overlays}</>);
    const menu = screen.getByRole("menu");
    const titled = () => Array.from(document.querySelectorAll("[title]")).filter((element) => !menu.contains(element));
    expect(titled()).toEqual([]);
    act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    layers.rerender(<>{hook.result.current.area.overlays}</>);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(row.title).toBe("Cambiar a b · clic derecho para opciones");
    expect(screen.getByText("main").closest("button")?.title).toBe("main · rama actual · clic derecho para opciones");
  });
});
