// The linked worktrees of a repository: reading Git's list and creating,
// switching and removing one.

import { BackendGateway } from "../gateway";
import { recordsOf, textOf, textOrNull } from "./read";

export interface GitWorktree {
  path: string;
  head: string;
  shortHead: string;
  branch: string | null;
  detached: boolean;
  bare: boolean;
  locked: boolean;
  prunable: boolean;
  lockReason: string | null;
  prunableReason: string | null;
  isMain: boolean;
}

/** Narrows a `list_worktrees` answer: entries without a path are left out. */
export function readWorktrees(value: unknown): GitWorktree[] {
  return recordsOf(value)
    .filter((item) => typeof item.path === "string" && item.path !== "")
    .map((item) => {
      const head = textOf(item.head);
      return {
        path: item.path as string,
        head,
        shortHead: textOf(item.shortHead, head.slice(0, 7)),
        branch: textOrNull(item.branch),
        detached: item.detached === true,
        bare: item.bare === true,
        locked: item.locked === true,
        prunable: item.prunable === true,
        lockReason: textOrNull(item.lockReason),
        prunableReason: textOrNull(item.prunableReason),
        isMain: item.isMain === true,
      };
    });
}

export interface NewWorktree {
  path: string;
  branch: string;
  /** Where a new branch starts; "HEAD" when left out. */
  startPoint: string | null;
  createBranch: boolean;
}

export const worktreeClient = {
  list: async (repoPath: string): Promise<GitWorktree[]> => readWorktrees(await BackendGateway.listWorktrees(repoPath)),
  create: async (repoPath: string, change: NewWorktree): Promise<void> =>
    void (await BackendGateway.createWorktree(repoPath, change.path, change.branch, change.startPoint, change.createBranch)),
  createDetached: async (repoPath: string, path: string, commitHash: string): Promise<void> =>
    void (await BackendGateway.createDetachedWorktree(repoPath, path, commitHash)),
  /** Answers Git's output, or the backend's sentence when nothing had to change. */
  switchBranch: async (repoPath: string, path: string, branch: string): Promise<string> =>
    textOf(await BackendGateway.switchWorktreeBranch(repoPath, path, branch)),
  remove: async (repoPath: string, path: string): Promise<void> => void (await BackendGateway.removeWorktree(repoPath, path)),
};
