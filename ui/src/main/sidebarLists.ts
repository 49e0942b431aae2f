import type { SidebarList } from "../frame";
import type { RepositoryData } from "../session";

/** The left sidebar's lists, in their order, from the session's lists. */
export function sidebarListsOf(data: RepositoryData): SidebarList[] {
  return [
    { key: "branches", title: "Local", items: data.branches.map((branch) => branch.name), failed: data.failed.has("branches") },
    { key: "remotes", title: "Remote", items: data.remoteBranches, failed: data.failed.has("remoteBranches") },
    { key: "worktrees", title: "Worktrees", items: data.worktrees, failed: data.failed.has("worktrees") },
    { key: "pullRequests", title: "Pull Requests", items: [], failed: false },
    { key: "stashes", title: "Stashes", items: data.stashes.map((stash) => stash.message || stash.reference), failed: data.failed.has("stashes") },
    { key: "tags", title: "Tags", items: data.tags, failed: data.failed.has("tags") },
  ];
}
