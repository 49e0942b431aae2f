import { IconPlus } from "@tabler/icons-react";
import { createElement, type ReactNode } from "react";
import type { BranchChange } from "../branches";
import type { SidebarList } from "../frame";
import type { ShowProgress } from "../shared/notify";
import type { RepositoryStatus } from "../shared/repository";
import type { ReloadOptions, RepositoryData } from "../session";
import { BRANCH_LISTS, HEAD_LISTS, REMOTE_BRANCH_LISTS, UPSTREAM_LISTS, type ListScope } from "../session/lists";
import { StashSidebarList } from "../stashes";
import { WorktreeSidebarList, worktreeSidebarLabel } from "../worktrees";

/** What the sidebar's stash rows need to run their actions. */
export interface SidebarStashHost {
  repoPath: string;
  showProgress: ShowProgress;
  reloadRepository: (root: string, options: ReloadOptions) => Promise<RepositoryStatus>;
  /** Another repository action runs. */
  repositoryActionRunning: boolean;
}

/** The rows of the branch sections, drawn by the branch area. */
export interface SidebarBranchHost {
  localRows: ReactNode;
  remoteRows: ReactNode;
  /** Opens the remote creation (the Remote section's "+"). */
  onAddRemote?: () => void;
  /** What the Worktrees section's rows need; its plain list without it. */
  worktrees?: SidebarWorktreeHost;
}

/** What the sidebar's worktree rows need to open a worktree or the manager. */
export interface SidebarWorktreeHost {
  /** The open repository's root: its own worktree is shown but not opened again. */
  repoPath: string;
  /** Opens a worktree's folder in a tab. */
  openFolder: (path: string) => void;
  /** Opens the worktree manager (the section's "+"). */
  openManager: () => void;
}

/** The lists each kind of branch change makes stale. */
export const BRANCH_CHANGE_LISTS: Readonly<Record<BranchChange, readonly ListScope[]>> = {
  head: HEAD_LISTS,
  branch: BRANCH_LISTS,
  upstream: UPSTREAM_LISTS,
  "remote-branch": REMOTE_BRANCH_LISTS,
};

/** The reload a branch action asks for: the status and only the lists its change touched; HEAD is selected after a checkout. */
export const branchChangeReload =
  (root: string, reload: (root: string, options: ReloadOptions) => Promise<RepositoryStatus>) => (change: BranchChange) =>
    reload(root, { operation: "Pull", lists: BRANCH_CHANGE_LISTS[change], selectHead: change === "head" });

/** A stash as a plain row: its reference (unique, so rows never collide) and its message. */
const stashLabel = (stash: RepositoryData["stashes"][number]) => `${stash.reference} · ${stash.message || "Sin mensaje"}`;

/** The "Worktrees" section: one row per worktree Git lists, and the "+" that opens the manager. */
function worktreeList(data: RepositoryData, host?: SidebarWorktreeHost): SidebarList {
  const list: SidebarList = { key: "worktrees", title: "Worktrees", items: data.worktrees.map(worktreeSidebarLabel), failed: data.failed.has("worktrees"), skeletonRows: 2 };
  if (!host) return list;
  return {
    ...list,
    headAction: createElement(
      "button",
      { type: "button", className: "icon-button", "aria-label": "Administrar worktrees", title: "Administrar worktrees", onClick: host.openManager },
      createElement(IconPlus, { size: 14, "aria-hidden": true }),
    ),
    rows: createElement(WorktreeSidebarList, { repoPath: host.repoPath, worktrees: data.worktrees, onOpen: host.openFolder }),
    ...(data.worktrees.length === 0 ? { empty: "No hay worktrees registrados." } : {}),
  };
}

/** The left sidebar's lists, in their order, from the session's lists. */
export function sidebarListsOf(
  data: RepositoryData,
  stashHost?: SidebarStashHost,
  branchHost?: SidebarBranchHost,
  /** The tag rows, drawn by the tag area. */
  tagRows?: ReactNode,
  /** The pull-request section's rows, badge, head name and head button, drawn by the pull-request area. */
  pullRequests?: Pick<SidebarList, "items" | "rows" | "headAction" | "count" | "headLabel">,
): SidebarList[] {
  const stashRows = stashHost
    ? createElement(StashSidebarList, {
        repoPath: stashHost.repoPath,
        stashes: data.stashes,
        loading: data.loading,
        repositoryActionRunning: stashHost.repositoryActionRunning,
        showProgress: stashHost.showProgress,
        reloadRepository: () => stashHost.reloadRepository(stashHost.repoPath, { operation: "Stashes", lists: ["stashes"] }),
      })
    : undefined;
  const addRemote = branchHost?.onAddRemote
    ? createElement(
        "button",
        { type: "button", className: "icon-button", "aria-label": "Añadir remoto", title: "Añadir remoto", onClick: branchHost.onAddRemote },
        createElement(IconPlus, { size: 14, "aria-hidden": true }),
      )
    : undefined;
  return [
    {
      key: "branches",
      title: "Local",
      items: data.branches.map((branch) => branch.name),
      failed: data.failed.has("branches"),
      skeletonRows: 4,
      ...(branchHost ? { rows: branchHost.localRows, ...(data.branches.length === 0 ? { empty: "No hay ramas locales." } : {}) } : {}),
    },
    {
      key: "remotes",
      title: "Remote",
      items: data.remoteBranches,
      failed: data.failed.has("remoteBranches"),
      skeletonRows: 3,
      headAction: addRemote,
      ...(branchHost
        ? { rows: branchHost.remoteRows, ...(data.remoteBranches.length === 0 && data.remotes.length === 0 ? { empty: "Añade un remoto con el botón +." } : {}) }
        : {}),
    },
    worktreeList(data, branchHost?.worktrees),
    { key: "pullRequests", title: "Pull Requests", items: [], failed: false, count: null, ...pullRequests },
    { key: "stashes", title: "Stashes", items: data.stashes.map(stashLabel), failed: data.failed.has("stashes"), rows: stashRows },
    {
      key: "tags",
      title: "Tags",
      items: data.tags.map((tag) => tag.name),
      failed: data.failed.has("tags"),
      skeletonRows: 3,
      ...(tagRows ? { rows: tagRows, ...(data.tags.length === 0 ? { empty: "No hay tags locales." } : {}) } : {}),
    },
  ];
}
