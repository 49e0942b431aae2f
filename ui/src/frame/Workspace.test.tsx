import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { repositoryStatus } from "../shared/testing/fixtures";
import { conflictStripText, sidebarCount, Workspace, type SidebarList, type WorkspaceProps } from "./Workspace";
import { defaultExpanded } from "./workspaceState";

describe("the badge of a sidebar section", () => {
  it.each([
    ["before the first load", { items: ["a", "b"] }, true, "…"],
    ["after it, the number of items", { items: ["a", "b"] }, false, "2"],
    ["an empty list", { items: [] }, false, "0"],
    ["a section's own count, even before the first load", { items: [], count: "…" }, true, "…"],
    ["a section's own count over its items", { items: ["#1"], count: "9" }, false, "9"],
    ["a section that asks for no badge", { items: ["#1"], count: null }, false, null],
  ] as const)("%s", (_, list, firstLoad, expected) => {
    expect(sidebarCount(list, firstLoad)).toBe(expected);
  });
});

describe("the conflict strip's hint", () => {
  const conflict = { path: "a.txt", oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" };
  it.each([
    ["a merge", { mergeInProgress: true }, false, "Resuélvelos y continúa el merge desde la barra superior."],
    ["a cherry-pick", { cherryPickInProgress: true }, true, "Resuélvelos y continúa el cherry-pick desde Cambios."],
    ["a revert, from another view", { revertInProgress: true }, false, "Resuélvelos y continúa el revert desde Cambios."],
    ["a revert, inside Cambios", { revertInProgress: true }, true, "Resuélvelos y continúa el revert desde Cambios."],
    ["other conflicts, from another view", {}, false, "Abre Cambios para revisarlos."],
    ["other conflicts, inside Cambios", {}, true, "Resuélvelos desde la lista de archivos en conflicto."],
  ] as const)("%s", (_, state, inChanges, hint) => {
    expect(conflictStripText(repositoryStatus({ ...state, files: [conflict] }), inChanges)).toEqual({ count: "1 conflicto pendiente", hint });
  });
});

describe("the sidebar section heads", () => {
  afterEach(cleanup);

  const props = (lists: SidebarList[]): WorkspaceProps => ({
    status: repositoryStatus(),
    view: "commits",
    onViewChange: vi.fn(),
    terminalOpen: false,
    onToggleTerminal: vi.fn(),
    remoteActionRunning: false,
    onFetch: vi.fn(),
    onPull: vi.fn(),
    onPush: vi.fn(),
    onMerge: vi.fn(),
    onRebase: vi.fn(),
    onOpenManager: vi.fn(),
    onShowWorkingTree: vi.fn(),
    leftCollapsed: false,
    leftWidth: 260,
    rightCollapsed: false,
    rightWidth: 320,
    onLayoutChange: vi.fn(),
    expanded: defaultExpanded,
    onToggleSection: vi.fn(),
    lists,
    firstLoad: false,
    slots: {},
  });

  it("name the head by its own label, and draw the badge only when there is one", () => {
    render(
      <Workspace
        {...props([
          { key: "tags", title: "Tags", items: ["v1", "v2"], failed: false },
          { key: "pullRequests", title: "Pull Requests", items: ["#1", "#2", "#3"], failed: false, count: "3", headLabel: "Pull Requests, 3 abiertos" },
          { key: "stashes", title: "Stashes", items: [], failed: false, count: null },
        ])}
      />,
    );
    const pullRequests = screen.getByRole("button", { name: "Pull Requests, 3 abiertos" });
    expect(pullRequests.querySelector(".sidebar-count")?.textContent).toBe("3");
    const head = (key: string) => document.querySelector(`[data-section="${key}"] .sidebar-section-head`)!;
    expect(head("tags").getAttribute("aria-label")).toBeNull();
    expect(head("tags").querySelector(".sidebar-count")?.textContent).toBe("2");
    expect(head("stashes").textContent).toBe("Stashes");
    expect(head("stashes").querySelector(".sidebar-count")).toBeNull();
  });

  it("names the branch in full in the title of its command-bar button, the text in a box that cuts it with an ellipsis", () => {
    const branch = "feature/una-rama-con-un-nombre-muy-largo-para-la-barra";
    render(<Workspace {...props([])} status={repositoryStatus({ branch })} />);
    const button = screen.getByRole("button", { name: new RegExp(`RAMA.*${branch}`) });
    expect(button.getAttribute("title")).toBe(branch);
    // frame.css cuts .command-bar-name with an ellipsis.
    expect(button.querySelector(".command-bar-name")?.textContent).toBe(branch);
  });

  describe("the left sidebar's scroll position", () => {
    const names = (count: number) => Array.from({ length: count }, (_, index) => `rama-${index}`);
    const sidebarOf = (count: number): SidebarList[] => [{ key: "branches", title: "Ramas", items: names(count), failed: false }];

    // jsdom lays nothing out: the sidebar's height is its rows' (20 px each) and it shows 300 px.
    function laidOut(sidebar: HTMLElement) {
      let top = 0;
      Object.defineProperty(sidebar, "clientHeight", { configurable: true, get: () => 300 });
      Object.defineProperty(sidebar, "scrollHeight", { configurable: true, get: () => Math.max(300, sidebar.querySelectorAll("li").length * 20 + 128) });
      Object.defineProperty(sidebar, "scrollTop", {
        configurable: true,
        get: () => top,
        set: (value: number) => (top = Math.max(0, Math.min(value, sidebar.scrollHeight - sidebar.clientHeight))),
      });
      return { scrollTo: (value: number) => (top = value) };
    }

    it.each([
      ["goes back to the top for another repository", "/w/otro", 10, 0],
      ["goes back to the top for another repository with as long a list", "/w/otro", 60, 0],
      ["stays inside a list of the same repository that shrank", "/repo", 10, 28],
      ["stays where it was in a list of the same repository as long", "/repo", 60, 600],
    ])("%s", (_, root, after, expected) => {
      const { rerender } = render(<Workspace {...props(sidebarOf(60))} />);
      const sidebar = document.querySelector(".left-sidebar") as HTMLElement;
      // The page was scrolled to its end before the list changed; WebKit keeps such a position.
      laidOut(sidebar).scrollTo(600);
      rerender(<Workspace {...props(sidebarOf(after))} status={repositoryStatus({ root })} />);
      expect(sidebar.scrollTop).toBe(expected);
    });
  });
});
