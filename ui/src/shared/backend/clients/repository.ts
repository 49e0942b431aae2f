// Reading an open repository: its status, HEAD and lists, the checkouts
// and synchronisation of the command bar, and opening it in other programs.

import {
  readHistory,
  readRemotes,
  readRepositoryStatus,
  type GitBranch,
  type GitRemote,
  type HistoryEntry,
  type RepositoryStatus,
} from "../../repository";
import { BackendGateway } from "../gateway";
import { branchClient } from "./branches";
import { readNames } from "./lists";

export const repositoryClient = {
  /** The status of the repository at `path`; rejects when the answer is not a status. */
  inspect: async (path: string): Promise<RepositoryStatus> => readRepositoryStatus(await BackendGateway.inspectRepository(path)),
  /** The hash of HEAD, or null when it cannot be read. */
  head: async (root: string): Promise<string | null> => {
    try {
      const value = await BackendGateway.currentHead(root);
      return typeof value === "string" && value !== "" ? value : null;
    } catch {
      return null;
    }
  },
  /** The branch lists; their readers live in the branch client. */
  branches: (root: string): Promise<GitBranch[]> => branchClient.list(root),
  remoteBranches: (root: string): Promise<string[]> => branchClient.remoteBranches(root),
  history: async (root: string): Promise<HistoryEntry[]> => readHistory(await BackendGateway.listHistory(root)),
  /**
   * The newest commits, read without the walk of the whole history: `complete` when they are
   * already the history's list; otherwise the history lists them in its own order once read.
   */
  newestHistory: async (root: string): Promise<{ entries: HistoryEntry[]; complete: boolean }> => {
    const value = (await BackendGateway.listNewestHistory(root)) as { entries?: unknown; complete?: unknown } | null;
    return { entries: readHistory(value?.entries), complete: value?.complete === true };
  },
  tags: async (root: string): Promise<string[]> => readNames(await BackendGateway.listTags(root)),
  remotes: async (root: string): Promise<GitRemote[]> => readRemotes(await BackendGateway.listRemotes(root)),
  worktrees: async (root: string): Promise<string[]> => readNames(await BackendGateway.listWorktrees(root), ["path", "branch"]),

  checkoutBranch: async (root: string, name: string): Promise<void> => void (await branchClient.checkout(root, name)),
  checkoutRemoteBranch: async (root: string, name: string): Promise<void> => void (await branchClient.checkoutRemote(root, name)),
  /** Runs fetch, pull or push of the current branch. */
  synchronise: async (root: string, kind: "fetch" | "pull" | "push"): Promise<void> => {
    if (kind === "fetch") await BackendGateway.fetchRepository(root);
    else if (kind === "pull") await BackendGateway.pullRepository(root);
    else await BackendGateway.pushRepository(root);
  },
  push: async (root: string): Promise<void> => void (await BackendGateway.pushRepository(root)),

  openFolder: async (root: string): Promise<void> => void (await BackendGateway.openRepositoryFolder(root)),
  openInEditor: async (root: string, editorPath: string): Promise<void> => void (await BackendGateway.openRepositoryInEditor(root, editorPath)),
  /** Opens a file of the work tree, or its folder when `showInFolder`. */
  openFile: async (root: string, path: string, showInFolder = false): Promise<void> =>
    void (await BackendGateway.openRepositoryFile(root, path, showInFolder)),
};
