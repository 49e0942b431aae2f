// The stashes of a repository: reading the list and the four actions on it.

import { BackendGateway } from "../gateway";
import { field, recordsOf } from "./read";

export interface StashEntry {
  reference: string;
  message: string;
}

/** Narrows a `list_stashes` answer: entries without a reference are left out. */
export function readStashes(value: unknown): StashEntry[] {
  return recordsOf(value)
    .filter((item) => typeof item.reference === "string" && item.reference !== "")
    .map((item) => ({ reference: item.reference as string, message: field(item, "message", "string") }));
}

export const stashClient = {
  list: async (repoPath: string): Promise<StashEntry[]> => readStashes(await BackendGateway.listStashes(repoPath)),
  create: async (repoPath: string, message: string): Promise<void> => void (await BackendGateway.createStash(repoPath, message)),
  /** `restoreIndex` false applies every change unstaged (Git's apply without "--index"). */
  apply: async (repoPath: string, reference: string, restoreIndex?: boolean): Promise<void> =>
    void (await BackendGateway.applyStash(repoPath, reference, restoreIndex)),
  /** As `apply`; the stash is dropped only once it applied without conflicts. */
  pop: async (repoPath: string, reference: string, restoreIndex?: boolean): Promise<void> =>
    void (await BackendGateway.popStash(repoPath, reference, restoreIndex)),
  drop: async (repoPath: string, reference: string): Promise<void> => void (await BackendGateway.dropStash(repoPath, reference)),
};
