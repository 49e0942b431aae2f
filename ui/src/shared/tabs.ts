// The list of repository tabs: new tabs, the upsert of an opened
// repository, removal and reordering, and the trim to the tab limit.

import { MAX_TABS, sameRepositoryPath, type RepositoryTab } from "./repository";

export const NEW_TAB_NAME = "Nueva pestaña";
const NEW_TAB_PREFIX = "mosslantern:new-tab:";

export function newTabId(now: number = Date.now(), random: number = Math.random()): string {
  return `${NEW_TAB_PREFIX}${now}-${random.toString(36).slice(2)}`;
}

export function createNewTab(now?: number, random?: number): RepositoryTab {
  return { kind: "new", root: newTabId(now, random), name: NEW_TAB_NAME, branch: "" };
}

/**
 * Keeps at most six tabs: the last six, unless the active tab would be
 * dropped, in which case the last five and the active one, in list order.
 */
export function trimTabs(tabs: readonly RepositoryTab[], activeRoot: string | null): RepositoryTab[] {
  if (tabs.length <= MAX_TABS) {
    return [...tabs];
  }
  const last = tabs.slice(-MAX_TABS);
  const activeIndex = activeRoot === null ? -1 : tabs.findIndex((tab) => sameRepositoryPath(tab.root, activeRoot));
  if (activeIndex < 0 || activeIndex >= tabs.length - MAX_TABS) {
    return last;
  }
  const keep = new Set(tabs.slice(-(MAX_TABS - 1)));
  keep.add(tabs[activeIndex]);
  return tabs.filter((tab) => keep.has(tab));
}

/**
 * Puts an opened repository's tab in the list: it replaces the tab of the
 * same repository, else the active new tab, else it is appended while
 * fewer than six tabs are open; otherwise the list does not change.
 */
export function upsertTab(
  tabs: readonly RepositoryTab[],
  tab: RepositoryTab,
  activeNewTabId: string | null,
): RepositoryTab[] {
  const same = tabs.findIndex((candidate) => candidate.kind === "repository" && sameRepositoryPath(candidate.root, tab.root));
  if (same >= 0) {
    return tabs.map((candidate, index) => (index === same ? tab : candidate));
  }
  const newTab = activeNewTabId === null ? -1 : tabs.findIndex((candidate) => candidate.kind === "new" && candidate.root === activeNewTabId);
  if (newTab >= 0) {
    return tabs.map((candidate, index) => (index === newTab ? tab : candidate));
  }
  if (tabs.length < MAX_TABS) {
    return [...tabs, tab];
  }
  return [...tabs];
}

export function hasRepositoryTab(tabs: readonly RepositoryTab[], root: string): boolean {
  return tabs.some((tab) => tab.kind === "repository" && sameRepositoryPath(tab.root, root));
}

/** Moves a tab before or after another one. */
export function moveTab(
  tabs: readonly RepositoryTab[],
  sourceRoot: string,
  targetRoot: string,
  position: "before" | "after",
): RepositoryTab[] {
  const source = tabs.find((tab) => tab.root === sourceRoot);
  if (!source || sourceRoot === targetRoot) {
    return [...tabs];
  }
  const rest = tabs.filter((tab) => tab !== source);
  const target = rest.findIndex((tab) => tab.root === targetRoot);
  if (target < 0) {
    return [...tabs];
  }
  rest.splice(position === "before" ? target : target + 1, 0, source);
  return rest;
}

/** The tab that takes the place of a closed tab at `index`, if any. */
export function successorAfterClose(remaining: readonly RepositoryTab[], index: number): RepositoryTab | null {
  if (remaining.length === 0) return null;
  return remaining[Math.min(index, remaining.length - 1)];
}
