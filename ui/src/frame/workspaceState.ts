// The workspace state record: how a stored record is read back (with its
// checks and clamps) and how the frame's values are written into it.

import type { Appearance } from "../appearance/stores";
import { isRecord, MAX_TABS, type RepositoryTab } from "../shared/repository";
import { trimTabs } from "../shared/tabs";

export type WorkspaceView = "commits" | "changes" | "branches" | "stashes" | "tags";
export type RepositoryView = "commits" | "changes";
export type MergeStrategy = "automatic" | "no-ff";

export const SIDEBAR_SECTIONS = ["branches", "remotes", "worktrees", "pullRequests", "stashes", "tags"] as const;
export type SidebarSection = (typeof SIDEBAR_SECTIONS)[number];
export type ExpandedSections = Record<SidebarSection, boolean>;

export const LEFT_WIDTH = { min: 180, max: 360, start: 208 } as const;
export const RIGHT_WIDTH = { min: 400, max: 520, start: 420 } as const;

export const defaultExpanded: ExpandedSections = {
  branches: true,
  remotes: true,
  worktrees: false,
  pullRequests: false,
  stashes: false,
  tags: false,
};

/** The preferences and layout that travel in the workspace state. */
export interface FramePreferences {
  workspaceTab: WorkspaceView;
  preferredRepositoryView: RepositoryView;
  isTerminalOpen: boolean;
  isLeftSidebarCollapsed: boolean;
  leftSidebarWidth: number;
  isRightSidebarCollapsed: boolean;
  rightSidebarWidth: number;
  expandedTools: ExpandedSections;
  mergeStrategy: MergeStrategy;
  autoFetchIntervalMinutes: 0 | 1 | 5 | 15;
  commitAndPushByDefault: boolean;
  terminalShellId: string | null;
  showCommitReferences: boolean;
  compactFileTreePaths: boolean;
}

export const defaultFramePreferences: FramePreferences = {
  workspaceTab: "commits",
  preferredRepositoryView: "commits",
  isTerminalOpen: false,
  isLeftSidebarCollapsed: false,
  leftSidebarWidth: LEFT_WIDTH.start,
  isRightSidebarCollapsed: false,
  rightSidebarWidth: RIGHT_WIDTH.start,
  expandedTools: defaultExpanded,
  mergeStrategy: "automatic",
  autoFetchIntervalMinutes: 0,
  commitAndPushByDefault: false,
  terminalShellId: null,
  showCommitReferences: true,
  compactFileTreePaths: false,
};

const VIEWS: readonly WorkspaceView[] = ["commits", "changes", "branches", "stashes", "tags"];

export function clampWidth(value: unknown, range: { min: number; max: number; start: number }): number {
  if (typeof value !== "number" || !Number.isFinite(value)) {
    return range.start;
  }
  return Math.min(range.max, Math.max(range.min, Math.round(value)));
}

export interface RestoredWorkspace {
  tabs: RepositoryTab[];
  /** True when more tabs were stored than the limit allows. */
  trimmed: boolean;
  activeRepositoryPath: string | null;
  preferences: FramePreferences;
}

/** Reads a stored workspace record with every check and clamp of a restore. */
export function restoreWorkspace(value: unknown): RestoredWorkspace {
  const stored = isRecord(value) ? value : {};
  const storedTabs = Array.isArray(stored.repositoryTabs) ? stored.repositoryTabs : [];
  const tabs: RepositoryTab[] = storedTabs
    .filter(isRecord)
    .filter((tab) => typeof tab.root === "string" && tab.root !== "" && typeof tab.name === "string" && tab.name !== "")
    .map((tab) => ({
      kind: "repository",
      root: tab.root as string,
      name: tab.name as string,
      branch: typeof tab.branch === "string" ? tab.branch : "",
    }));
  const activeRepositoryPath =
    typeof stored.activeRepositoryPath === "string" && stored.activeRepositoryPath !== "" ? stored.activeRepositoryPath : null;
  const expanded = isRecord(stored.expandedTools) ? stored.expandedTools : {};
  const interval = stored.autoFetchIntervalMinutes;
  const preferences: FramePreferences = {
    workspaceTab: VIEWS.includes(stored.workspaceTab as WorkspaceView) ? (stored.workspaceTab as WorkspaceView) : "commits",
    preferredRepositoryView: stored.preferredRepositoryView === "changes" ? "changes" : "commits",
    isTerminalOpen: stored.isTerminalOpen === true,
    isLeftSidebarCollapsed: stored.isLeftSidebarCollapsed === true,
    leftSidebarWidth: clampWidth(stored.leftSidebarWidth, LEFT_WIDTH),
    isRightSidebarCollapsed: stored.isRightSidebarCollapsed === true,
    rightSidebarWidth: clampWidth(stored.rightSidebarWidth, RIGHT_WIDTH),
    expandedTools: Object.fromEntries(
      SIDEBAR_SECTIONS.map((key) => [key, typeof expanded[key] === "boolean" ? expanded[key] : defaultExpanded[key]]),
    ) as ExpandedSections,
    mergeStrategy: stored.mergeStrategy === "no-ff" ? "no-ff" : "automatic",
    autoFetchIntervalMinutes: interval === 1 || interval === 5 || interval === 15 ? interval : 0,
    commitAndPushByDefault: stored.commitAndPushByDefault === true,
    terminalShellId: typeof stored.terminalShellId === "string" ? stored.terminalShellId : null,
    showCommitReferences: stored.showCommitReferences !== false,
    compactFileTreePaths: stored.compactFileTreePaths === true,
  };
  return {
    tabs: trimTabs(tabs, activeRepositoryPath),
    trimmed: tabs.length > MAX_TABS,
    activeRepositoryPath,
    preferences,
  };
}

/** The record handed to `save_workspace_state`, in its field order. */
export function buildWorkspaceState(
  tabs: readonly RepositoryTab[],
  activeRepositoryPath: string | null,
  preferences: FramePreferences,
  appearance: Appearance,
): Record<string, unknown> {
  return {
    repositoryTabs: tabs
      .filter((tab) => tab.kind === "repository")
      .map((tab) => ({ root: tab.root, name: tab.name, branch: tab.branch })),
    activeRepositoryPath,
    workspaceTab: preferences.workspaceTab,
    preferredRepositoryView: preferences.preferredRepositoryView,
    isTerminalOpen: preferences.isTerminalOpen,
    isLeftSidebarCollapsed: preferences.isLeftSidebarCollapsed,
    leftSidebarWidth: preferences.leftSidebarWidth,
    isRightSidebarCollapsed: preferences.isRightSidebarCollapsed,
    rightSidebarWidth: preferences.rightSidebarWidth,
    expandedTools: { ...preferences.expandedTools },
    themeId: appearance.themeId,
    uiZoom: appearance.uiZoom,
    interfaceFontId: appearance.interfaceFontId,
    monoFontId: appearance.monoFontId,
    mergeStrategy: preferences.mergeStrategy,
    autoFetchIntervalMinutes: preferences.autoFetchIntervalMinutes,
    commitAndPushByDefault: preferences.commitAndPushByDefault,
    terminalShellId: preferences.terminalShellId,
    showCommitReferences: preferences.showCommitReferences,
    compactFileTreePaths: preferences.compactFileTreePaths,
  };
}
