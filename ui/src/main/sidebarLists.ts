import { createElement } from "react";
import type { SidebarList } from "../frame";
import type { ShowProgress } from "../shared/notify";
import type { RepositoryStatus } from "../shared/repository";
import type { ReloadOptions, RepositoryData } from "../session";
import { StashSidebarList } from "../stashes";

/** What the sidebar's stash rows need to run their actions. */
export interface SidebarStashHost {
  repoPath: string;
  showProgress: ShowProgress;
  reloadRepository: (root: string, options: ReloadOptions) => Promise<RepositoryStatus>;
  /** Another repository action runs. */
  repositoryActionRunning: boolean;
}

/** A stash as a plain row: its reference (unique, so rows never collide) and its message. */
const stashLabel = (stash: RepositoryData["stashes"][number]) => `${stash.reference} · ${stash.message || "Sin mensaje"}`;

/** The left sidebar's lists, in their order, from the session's lists. */
export function sidebarListsOf(data: RepositoryData, stashHost?: SidebarStashHost): SidebarList[] {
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
  return [
    { key: "branches", title: "Local", items: data.branches.map((branch) => branch.name), failed: data.failed.has("branches") },
    { key: "remotes", title: "Remote", items: data.remoteBranches, failed: data.failed.has("remoteBranches") },
    { key: "worktrees", title: "Worktrees", items: data.worktrees, failed: data.failed.has("worktrees") },
    { key: "pullRequests", title: "Pull Requests", items: [], failed: false },
    { key: "stashes", title: "Stashes", items: data.stashes.map(stashLabel), failed: data.failed.has("stashes"), rows: stashRows },
    { key: "tags", title: "Tags", items: data.tags, failed: data.failed.has("tags") },
  ];
}
