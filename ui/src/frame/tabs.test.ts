import { describe, expect, it } from "vitest";
import type { RepositoryTab } from "../shared/repository";
import { sameRepositoryPath } from "../shared/repository";
import { createNewTab, moveTab, newTabId, successorAfterClose, trimTabs, upsertTab } from "../shared/tabs";
import { restoreWorkspace, buildWorkspaceState, defaultFramePreferences } from "./workspaceState";

const repo = (root: string, branch = "main"): RepositoryTab => ({ kind: "repository", root, name: root.slice(1), branch });
const roots = (tabs: readonly RepositoryTab[]) => tabs.map((tab) => tab.root);
const eight = ["/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"].map((root) => repo(root));

describe("trimTabs", () => {
  it.each([
    ["the second active keeps it and the last five", "/b", ["/b", "/d", "/e", "/f", "/g", "/h"]],
    ["the third active gives the last six", "/c", ["/c", "/d", "/e", "/f", "/g", "/h"]],
    ["no active tab gives the last six", null, ["/c", "/d", "/e", "/f", "/g", "/h"]],
    ["an unknown active root gives the last six", "/zz", ["/c", "/d", "/e", "/f", "/g", "/h"]],
    ["the first active keeps it first", "/a", ["/a", "/d", "/e", "/f", "/g", "/h"]],
  ])("%s", (_label, active, expected) => {
    expect(roots(trimTabs(eight, active))).toEqual(expected);
  });

  it("leaves six or fewer tabs alone", () => {
    expect(roots(trimTabs(eight.slice(0, 6), "/a"))).toEqual(["/a", "/b", "/c", "/d", "/e", "/f"]);
  });
});

describe("upsertTab", () => {
  const newTab = createNewTab(1_700_000_000_000, 0.5);

  it("updates the tab of the same repository in place", () => {
    const tabs = [repo("/a"), repo("/b")];
    expect(upsertTab(tabs, repo("/a", "feature"), null)).toEqual([repo("/a", "feature"), repo("/b")]);
  });

  it("prefers the existing tab over the active new tab", () => {
    const tabs = [repo("/a"), newTab];
    expect(upsertTab(tabs, repo("/a", "dev"), newTab.root)).toEqual([repo("/a", "dev"), newTab]);
  });

  it("takes the place of the active new tab", () => {
    expect(upsertTab([repo("/a"), newTab, repo("/b")], repo("/c"), newTab.root)).toEqual([repo("/a"), repo("/c"), repo("/b")]);
  });

  it("appends below the limit and changes nothing at it", () => {
    expect(roots(upsertTab([repo("/a")], repo("/b"), null))).toEqual(["/a", "/b"]);
    const six = eight.slice(0, 6);
    expect(upsertTab(six, repo("/z"), null)).toEqual(six);
  });

  it("compares paths exactly: case and backslashes make different repositories", () => {
    expect(sameRepositoryPath("/repos/App", "/repos/App")).toBe(true);
    expect(sameRepositoryPath("C:\\Repos\\App", "c:/repos/app")).toBe(false);
    expect(sameRepositoryPath("/repos/App", "/repos/app")).toBe(false);
    expect(roots(upsertTab([repo("/repos/App")], repo("/repos/app"), null))).toEqual(["/repos/App", "/repos/app"]);
  });
});

describe("new tabs, moves and closing", () => {
  it("builds the new-tab identifier from the time and a base-36 fraction", () => {
    expect(newTabId(1_700_000_000_000, 0.5)).toBe("mosslantern:new-tab:1700000000000-i");
    expect(createNewTab(1, 0.25)).toEqual({ kind: "new", root: "mosslantern:new-tab:1-9", name: "Nueva pestaña", branch: "" });
  });

  it.each([
    ["/a", "/c", "after", ["/b", "/c", "/a", "/d"]],
    ["/a", "/c", "before", ["/b", "/a", "/c", "/d"]],
    ["/d", "/a", "before", ["/d", "/a", "/b", "/c"]],
    ["/b", "/b", "after", ["/a", "/b", "/c", "/d"]],
  ] as const)("moves %s %s %s", (source, target, position, expected) => {
    expect(roots(moveTab(eight.slice(0, 4), source, target, position))).toEqual(expected);
  });

  it("hands a closed tab's place to the tab now there, or to the new last tab", () => {
    const remaining = [repo("/a"), repo("/b")];
    expect(successorAfterClose(remaining, 1)?.root).toBe("/b");
    expect(successorAfterClose(remaining, 2)?.root).toBe("/b");
    expect(successorAfterClose([], 0)).toBeNull();
  });
});

describe("restoreWorkspace", () => {
  it.each([
    [360, 400],
    [900, 520],
    [450.6, 451],
    [undefined, 420],
    ["wide", 420],
    [Number.NaN, 420],
  ])("restores a right sidebar width of %s as %s", (stored, expected) => {
    expect(restoreWorkspace({ rightSidebarWidth: stored }).preferences.rightSidebarWidth).toBe(expected);
  });

  it.each([
    [100, 180],
    [400, 360],
    [250.4, 250],
    [null, 208],
  ])("restores a left sidebar width of %s as %s", (stored, expected) => {
    expect(restoreWorkspace({ leftSidebarWidth: stored }).preferences.leftSidebarWidth).toBe(expected);
  });

  it("drops tabs without root or name and trims the rest around the active path", () => {
    const stored = {
      repositoryTabs: [
        { root: "", name: "x" },
        { root: "/nameless" },
        ...eight.map(({ root, name, branch }) => ({ root, name, branch })),
      ],
      activeRepositoryPath: "/b",
    };
    const restored = restoreWorkspace(stored);
    expect(restored.trimmed).toBe(true);
    expect(roots(restored.tabs)).toEqual(["/b", "/d", "/e", "/f", "/g", "/h"]);
    expect(restored.activeRepositoryPath).toBe("/b");
  });

  it("accepts only the listed values of each preference", () => {
    const restored = restoreWorkspace({
      workspaceTab: "stashes",
      preferredRepositoryView: "branches",
      mergeStrategy: "squash",
      autoFetchIntervalMinutes: 10,
      commitAndPushByDefault: "true",
      showCommitReferences: 0,
      compactFileTreePaths: true,
      terminalShellId: 3,
      expandedTools: { worktrees: true, branches: "yes" },
    }).preferences;
    expect(restored).toMatchObject({
      workspaceTab: "stashes",
      preferredRepositoryView: "commits",
      mergeStrategy: "automatic",
      autoFetchIntervalMinutes: 0,
      commitAndPushByDefault: false,
      showCommitReferences: true,
      compactFileTreePaths: true,
      terminalShellId: null,
      expandedTools: { branches: true, remotes: true, worktrees: true, pullRequests: false, stashes: false, tags: false },
    });
    expect(restoreWorkspace({ workspaceTab: "graph", autoFetchIntervalMinutes: 15, mergeStrategy: "no-ff" }).preferences).toMatchObject({
      workspaceTab: "commits",
      autoFetchIntervalMinutes: 15,
      mergeStrategy: "no-ff",
    });
  });

  it("reads anything that is not a record as the start values", () => {
    expect(restoreWorkspace(null)).toEqual({ tabs: [], trimmed: false, activeRepositoryPath: null, preferences: defaultFramePreferences });
  });
});

describe("buildWorkspaceState", () => {
  it("writes repository tabs only, in the record's field order", () => {
    const state = buildWorkspaceState([repo("/a"), createNewTab(1, 0.5)], "/a", defaultFramePreferences, {
      themeId: "nord",
      uiZoom: 110,
      interfaceFontId: "inter",
      monoFontId: "jetbrains-mono",
    });
    expect(Object.keys(state)).toEqual([
      "repositoryTabs",
      "activeRepositoryPath",
      "workspaceTab",
      "preferredRepositoryView",
      "isTerminalOpen",
      "isLeftSidebarCollapsed",
      "leftSidebarWidth",
      "isRightSidebarCollapsed",
      "rightSidebarWidth",
      "expandedTools",
      "themeId",
      "uiZoom",
      "interfaceFontId",
      "monoFontId",
      "mergeStrategy",
      "autoFetchIntervalMinutes",
      "commitAndPushByDefault",
      "terminalShellId",
      "showCommitReferences",
      "compactFileTreePaths",
    ]);
    expect(state.repositoryTabs).toEqual([{ root: "/a", name: "a", branch: "main" }]);
  });
});
