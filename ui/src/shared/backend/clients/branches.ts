// Local and remote-tracking branches: reading the lists, and the commands that
// create, rename, check out, delete, link and fast-forward them.

import { readBranches, type GitBranch } from "../../repository";
import { BackendGateway } from "../gateway";
import { RemoteBranchService } from "../services";
import { readNames } from "./lists";
import { recordOf, textOf, textOrNull } from "./read";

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
  return { status: textOf(record.status), canMerge: record.canMerge === true, unavailableReason: reason && reason.trim() !== "" ? reason : null };
}

/** The commands on remote-tracking branches and upstreams, each forwarded to the gateway. */
export const remoteBranchService = new RemoteBranchService();

export const branchClient = {
  /** The local branches in the backend's order (current first). */
  list: async (root: string): Promise<GitBranch[]> => readBranches(await BackendGateway.listBranches(root)),
  /** The remote-tracking branches' names ("origin/main"). */
  remoteBranches: async (root: string): Promise<string[]> => readNames(await BackendGateway.listRemoteBranches(root)),
  create: async (root: string, name: string, startPoint: string | null): Promise<void> =>
    void (await BackendGateway.createBranch(root, name, startPoint)),
  rename: async (root: string, currentName: string, newName: string): Promise<void> =>
    void (await BackendGateway.renameBranch(root, currentName, newName)),
  checkout: async (root: string, name: string): Promise<void> => void (await BackendGateway.checkoutBranch(root, name)),
  checkoutRemote: async (root: string, remoteBranch: string): Promise<void> =>
    void (await remoteBranchService.checkoutRemoteBranch(root, remoteBranch)),
  remove: async (root: string, name: string): Promise<void> => void (await BackendGateway.deleteBranch(root, name)),
  setUpstream: async (root: string, branch: string, upstream: string): Promise<void> =>
    void (await remoteBranchService.setBranchUpstream(root, branch, upstream)),
  removeRemote: async (root: string, remoteName: string, branchName: string): Promise<void> =>
    void (await remoteBranchService.deleteRemoteBranch(root, remoteName, branchName)),
  previewFastForward: async (root: string, source: string, target: string): Promise<FastForwardPreview> =>
    readFastForwardPreview(await BackendGateway.previewFastForwardBranch(root, source, target)),
  fastForward: async (root: string, source: string, target: string): Promise<void> =>
    void (await BackendGateway.fastForwardBranch(root, source, target)),
};
