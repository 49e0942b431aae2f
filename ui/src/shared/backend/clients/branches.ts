// Local and remote-tracking branches: reading the lists, and the commands that
// create, rename, check out, delete, link and fast-forward them.

import { listen, unlisten } from "../../bridge";
import { readBranches, type GitBranch } from "../../repository";
import { BackendGateway } from "../gateway";
import { readNames } from "./lists";
import { field, recordOf, textOf, textOrNull } from "./read";

export type { GitBranch, GitRemote } from "../../repository";

/** What `preview_fast_forward_branch` tells about moving a branch up to another. */
export interface FastForwardPreview {
  /** "up-to-date", "fast-forward", or another word when it cannot move. */
  status: string;
  canMerge: boolean;
  unavailableReason: string | null;
}

export function readFastForwardPreview(value: unknown): FastForwardPreview {
  const record = recordOf(value);
  const reason = textOrNull(record.unavailableReason);
  return {
    status: field(record, "status", "string"),
    canMerge: field(record, "canMerge", "boolean"),
    unavailableReason: reason && reason.trim() !== "" ? reason : null,
  };
}

/**
 * Sent by a switch (checkout, creation, checkout of a remote branch) that succeeded although
 * a hook Git ran after moving HEAD failed: `{repoPath, branch, message}`, before the answer.
 */
export const SWITCH_HOOK_NOTICE_EVENT = "branch-switch-hook-notice";

/** The hook's text of a notice about that repository and branch; null for any other payload. */
export function readSwitchHookNotice(payload: unknown, root: string, branch: string): string | null {
  const record = recordOf(payload);
  if (record.repoPath !== root || record.branch !== branch) return null;
  const message = textOf(record.message).trim();
  return message === "" ? null : message;
}

/** Runs the switch to `branch` and answers the notice of a hook that failed after it, or null. */
async function switchWithNotice(root: string, branch: string, run: () => Promise<unknown>): Promise<string | null> {
  let notice: string | null = null;
  const id = await listen(SWITCH_HOOK_NOTICE_EVENT, (payload) => {
    notice = readSwitchHookNotice(payload, root, branch) ?? notice;
  });
  try {
    await run();
  } finally {
    void unlisten(SWITCH_HOOK_NOTICE_EVENT, id).catch(() => undefined);
  }
  return notice;
}

export const branchClient = {
  /** The local branches in the backend's order (current first). */
  list: async (root: string): Promise<GitBranch[]> => readBranches(await BackendGateway.listBranches(root)),
  /** The remote-tracking branches' names ("origin/main"). */
  remoteBranches: async (root: string): Promise<string[]> => readNames(await BackendGateway.listRemoteBranches(root)),
  /** Creates and checks out the branch; answers the notice of a hook that failed after the switch, or null. */
  create: (root: string, name: string, startPoint: string | null): Promise<string | null> =>
    switchWithNotice(root, name, () => BackendGateway.createBranch(root, name, startPoint)),
  rename: async (root: string, currentName: string, newName: string): Promise<void> =>
    void (await BackendGateway.renameBranch(root, currentName, newName)),
  /** Checks out the branch; answers the notice of a hook that failed after the switch, or null. */
  checkout: (root: string, name: string): Promise<string | null> =>
    switchWithNotice(root, name, () => BackendGateway.checkoutBranch(root, name)),
  /** Checks out the local branch of `remoteBranch` ("origin/x" gives "x"), as `checkout`. */
  checkoutRemote: (root: string, remoteBranch: string): Promise<string | null> =>
    switchWithNotice(root, remoteBranch.slice(remoteBranch.indexOf("/") + 1), () =>
      BackendGateway.checkoutRemoteBranch(root, remoteBranch),
    ),
  remove: async (root: string, name: string): Promise<void> => void (await BackendGateway.deleteBranch(root, name)),
  setUpstream: async (root: string, branch: string, upstream: string): Promise<void> =>
    void (await BackendGateway.setBranchUpstream(root, branch, upstream)),
  removeRemote: async (root: string, remoteName: string, branchName: string): Promise<void> =>
    void (await BackendGateway.deleteRemoteBranch(root, remoteName, branchName)),
  previewFastForward: async (root: string, source: string, target: string): Promise<FastForwardPreview> =>
    readFastForwardPreview(await BackendGateway.previewFastForwardBranch(root, source, target)),
  fastForward: async (root: string, source: string, target: string): Promise<void> =>
    void (await BackendGateway.fastForwardBranch(root, source, target)),
};
