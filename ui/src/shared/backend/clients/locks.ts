// Git's lock files in a repository: which are there, and the removal of one that a Git of ours
// left when it was killed (the backend checks everything again before it removes anything).

import { BackendGateway } from "../gateway";
import { field, recordsOf } from "./read";

export interface LockFileState {
  /** The file as the user reads it, from the repository's ".git" folder on. */
  name: string;
  /** A live process still holds it. */
  held: boolean;
  /** Left by a Git this application started that was killed, and nobody holds it. */
  removable: boolean;
}

/** Narrows a `list_lock_files` answer: entries without a name are left out. */
export function readLockFiles(value: unknown): LockFileState[] {
  return recordsOf(value)
    .filter((item) => typeof item.name === "string" && item.name !== "")
    .map((item) => ({ name: item.name as string, held: field(item, "held", "boolean"), removable: field(item, "removable", "boolean") }));
}

export const lockClient = {
  list: async (repoPath: string): Promise<LockFileState[]> => readLockFiles(await BackendGateway.listLockFiles(repoPath)),
  removeStale: async (repoPath: string, lockName: string): Promise<void> => void (await BackendGateway.removeStaleLock(repoPath, lockName)),
};
