// The linked worktrees of a repository: reading Git's list and creating,
// switching and removing one.

import { BackendGateway } from "../gateway";
import { field, filledTextOrNull, recordOf, recordsOf, textOf, textOrNull } from "./read";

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
      const head = field(item, "head", "string");
      return {
        path: item.path as string,
        head,
        shortHead: field(item, "shortHead", "string") || head.slice(0, 7),
        branch: textOrNull(item.branch),
        detached: field(item, "detached", "boolean"),
        bare: field(item, "bare", "boolean"),
        locked: field(item, "locked", "boolean"),
        prunable: field(item, "prunable", "boolean"),
        lockReason: textOrNull(item.lockReason),
        prunableReason: textOrNull(item.prunableReason),
        isMain: field(item, "isMain", "boolean"),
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

/** What removing a worktree would lose, read before the removal is confirmed. */
export interface WorktreeRemovalCheck {
  /** The worktree's HEAD commit; empty when it has none. */
  head: string;
  /** Commits no branch or tag keeps: those HEAD holds, and those only its history reaches. */
  lostCommits: number;
  /** The commit a new branch must point at to keep them all; null when nothing would be lost. */
  keepAt: string | null;
  /** The backend's refusal while commits would be lost, else null. */
  lostCommitsMessage: string | null;
  /** Files and folders Git ignores there, which the removal deletes. */
  ignoredFiles: string[];
}

/** Narrows an `inspect_worktree_removal` answer. */
export function readWorktreeRemovalCheck(value: unknown): WorktreeRemovalCheck {
  const item = recordOf(value);
  const lostCommits = field(item, "lostCommits", "number");
  return {
    head: field(item, "head", "string"),
    lostCommits,
    keepAt: lostCommits > 0 && typeof item.keepAt === "string" && item.keepAt !== "" ? item.keepAt : null,
    lostCommitsMessage: lostCommits > 0 ? filledTextOrNull(item.lostCommitsMessage) : null,
    ignoredFiles: field(item, "ignoredFiles", "array").filter((name): name is string => typeof name === "string" && name !== ""),
  };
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
  inspectRemoval: async (repoPath: string, path: string): Promise<WorktreeRemovalCheck> =>
    readWorktreeRemovalCheck(await BackendGateway.inspectWorktreeRemoval(repoPath, path)),
  remove: async (repoPath: string, path: string): Promise<void> => void (await BackendGateway.removeWorktree(repoPath, path)),
};
