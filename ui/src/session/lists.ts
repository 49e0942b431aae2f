// The lists of the open repository and how a reload reads only some of them.

import { branchClient } from "../shared/backend/clients/branches";
import { repositoryClient, stashClient } from "../shared/backend/clients";
import { tagClient } from "../shared/backend/clients/tags";
import { worktreeClient } from "../shared/backend/clients/worktrees";
import type { HistoryEntry } from "../shared/repository";
import { sameValue } from "./sameValue";

// Marks the arrival of the history for the in-page measurement of its first paint.
function markHistoryAnswer<T>(history: T): T {
  performance.clearMarks("history:answer");
  performance.mark("history:answer");
  return history;
}

// Each list of the open repository and how it is read; a new list is one entry here
// (and its place in the sidebar).
const listReaders = {
  branches: (root: string) =>
    branchClient.list(root).then((branches) => {
      // Marks the arrival of the branches for the in-page measurement of the sidebar's paint.
      performance.clearMarks("branches:answer");
      performance.mark("branches:answer");
      return branches;
    }),
  remoteBranches: branchClient.remoteBranches,
  history: (root: string) => repositoryClient.history(root).then(markHistoryAnswer),
  stashes: stashClient.list,
  tags: tagClient.list,
  remotes: repositoryClient.remotes,
  worktrees: worktreeClient.list,
};

export type RepositoryLists = { [K in keyof typeof listReaders]: Awaited<ReturnType<(typeof listReaders)[K]>> };

/** A list of the open repository, as a reload names what it reads again. */
export type ListScope = keyof RepositoryLists;

export const ALL_LISTS = Object.keys(listReaders) as readonly ListScope[];
/** What a moved HEAD changes: the commits, the branches' counts and the published branches. */
export const HEAD_LISTS: readonly ListScope[] = ["history", "branches", "remoteBranches"];
/** What a branch created, renamed, moved or deleted without a checkout changes: its row and the commits' labels. */
export const BRANCH_LISTS: readonly ListScope[] = ["history", "branches"];
/** What a new upstream changes: the branches' upstreams and counts. */
export const UPSTREAM_LISTS: readonly ListScope[] = ["branches"];
/** What a branch deleted on its remote changes: the remote-tracking list, the labels and the counts. */
export const REMOTE_BRANCH_LISTS: readonly ListScope[] = ["history", "branches", "remoteBranches"];

export interface RepositoryData extends RepositoryLists {
  /** The lists whose last reading failed. */
  failed: ReadonlySet<ListScope>;
  /** The first load of this repository has not finished yet. */
  firstLoad: boolean;
  loading: boolean;
}

export const emptyData: RepositoryData = {
  ...(Object.fromEntries(ALL_LISTS.map((scope) => [scope, []])) as unknown as RepositoryLists),
  failed: new Set(),
  firstLoad: true,
  loading: false,
};

export interface ListsReading {
  /** The lists that were read; the others keep their values. */
  values: Partial<RepositoryLists>;
  failed: Set<ListScope>;
  /** Why the history could not be read, when it could not. */
  historyError?: unknown;
}

/**
 * The newest commits, read without the walk of the whole history; null when they are the
 * history's final list already, or cannot be read apart (the full reading then answers alone).
 */
async function newestRows(root: string): Promise<{ rows: HistoryEntry[]; final: boolean } | null> {
  try {
    const newest = await repositoryClient.newestHistory(root);
    return { rows: markHistoryAnswer(newest.entries), final: newest.complete };
  } catch {
    return null;
  }
}

/**
 * Reads the lists of `scopes` together; a list that fails leaves the others alone. With
 * `early`, a history whose final order needs the walk of the whole history is read in two
 * stages: `early` gets the other lists with the newest commits as soon as they are read, and
 * the reading answers with the history in its final order.
 */
export async function readLists(
  root: string,
  scopes: readonly ListScope[],
  early?: (reading: ListsReading) => void,
): Promise<ListsReading> {
  if (!early || !scopes.includes("history")) return settle(scopes, await Promise.allSettled(scopes.map((scope) => listReaders[scope](root))));
  const others = scopes.filter((scope) => scope !== "history");
  const newest = newestRows(root);
  // The full reading starts as soon as the newest rows tell it is needed.
  const history = newest
    .then((first) => (first?.final ? first.rows : listReaders.history(root)))
    .then(
      (value): PromiseSettledResult<unknown> => ({ status: "fulfilled", value }),
      (reason: unknown): PromiseSettledResult<unknown> => ({ status: "rejected", reason }),
    );
  let read = false;
  void history.then(() => (read = true));
  const results = await Promise.allSettled(others.map((scope) => listReaders[scope](root)));
  const withHistory = (result: PromiseSettledResult<unknown>) => settle([...others, "history"], [...results, result]);
  const first = await newest;
  if (first && !first.final && !read) early(withHistory({ status: "fulfilled", value: first.rows }));
  return withHistory(await history);
}

function settle(scopes: readonly ListScope[], results: PromiseSettledResult<unknown>[]): ListsReading {
  // Marks when every list of the reading has arrived, for the in-page measurement of the sidebar's paint.
  performance.clearMarks("lists:answer");
  performance.mark("lists:answer");
  const values: Record<string, unknown> = {};
  const failed = new Set<ListScope>();
  let historyError: unknown;
  let historyFailed = false;
  scopes.forEach((scope, index) => {
    const result = results[index];
    if (result.status === "fulfilled") {
      values[scope] = result.value;
    } else {
      failed.add(scope);
      if (scope === "history") {
        historyFailed = true;
        historyError = result.reason;
      }
    }
  });
  return { values: values as Partial<RepositoryLists>, failed, ...(historyFailed ? { historyError } : {}) };
}

/**
 * The data after a reading: the lists read replace theirs; a list that failed
 * is emptied, except the history, which stays on screen.
 */
export function applyReading(current: RepositoryData, scopes: readonly ListScope[], reading: ListsReading): RepositoryData {
  const next: RepositoryData = { ...current, firstLoad: false, loading: false };
  const failed = new Set(current.failed);
  for (const scope of scopes) {
    if (reading.failed.has(scope)) {
      failed.add(scope);
      if (scope !== "history" && !sameValue(current[scope], [])) (next as unknown as Record<string, unknown>)[scope] = [];
    } else {
      failed.delete(scope);
      // A list that reads the same keeps the shown one, and with it everything derived from it.
      const value = reading.values[scope];
      if (!sameValue(current[scope], value)) (next as unknown as Record<string, unknown>)[scope] = value;
    }
  }
  const sameFailed = failed.size === current.failed.size && [...failed].every((scope) => current.failed.has(scope));
  next.failed = sameFailed ? current.failed : failed;
  return next;
}
