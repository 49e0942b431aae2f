// Synchronisation with remotes: fetch, pull, push, publishing a branch, pushing
// a tag, the head before a pull, and the force push of a rebased branch.

import { BackendGateway } from "../gateway";
import { isRecord } from "../../repository";
import { field, recordOf, textOrNull } from "./read";

/** A rewritten branch whose upstream still holds the commits from before its rebase. */
export interface RebasePushState {
  branch: string;
  upstream: string;
}

/** Narrows a `get_rebase_push_state` answer: null, or a state without a branch and an upstream, is none. */
export function readRebasePushState(value: unknown): RebasePushState | null {
  if (!isRecord(value)) return null;
  const branch = field(value, "branch", "string");
  const upstream = field(value, "upstream", "string");
  return branch !== "" && upstream !== "" ? { branch, upstream } : null;
}

/** What a pull did: Git's output, and whether it brought anything into the branch. */
export interface PullResult {
  output: string;
  integrated: boolean;
}

/** Narrows a `pull_repository` answer. */
export function readPullResult(value: unknown): PullResult {
  const record = recordOf(value);
  return { output: field(record, "output", "string"), integrated: field(record, "integrated", "boolean") };
}

/** Git's output of a transfer as text (empty when the answer holds none). */
const outputOf = (value: unknown): string => textOrNull(value) ?? "";

export const syncClient = {
  fetch: async (root: string): Promise<string> => outputOf(await BackendGateway.fetchRepository(root)),
  pull: async (root: string): Promise<PullResult> => readPullResult(await BackendGateway.pullRepository(root)),
  push: async (root: string): Promise<string> => outputOf(await BackendGateway.pushRepository(root)),
  /** Pushes the branch to the remote and sets its upstream; `upstream` keeps an existing one. */
  publish: async (root: string, remote: string, branch: string, upstream: string | null): Promise<string> =>
    outputOf(await BackendGateway.publishBranch(root, remote, branch, upstream)),
  pushTag: async (root: string, remote: string, tag: string): Promise<string> => outputOf(await BackendGateway.pushTagRemote(root, remote, tag)),
  /** The hash of HEAD, or null when it cannot be read. */
  head: async (root: string): Promise<string | null> => {
    try {
      const value = await BackendGateway.currentHead(root);
      return typeof value === "string" && value !== "" ? value : null;
    } catch {
      return null;
    }
  },
  /** The rebase push state of the current branch; rejects when it cannot be read. */
  rebasePushState: async (root: string): Promise<RebasePushState | null> => readRebasePushState(await BackendGateway.getRebasePushState(root)),
  /** Publishes the rewritten current branch with a lease on its upstream's old commit. */
  forcePushRebase: async (root: string): Promise<string> => outputOf(await BackendGateway.forcePushRebase(root)),
};
