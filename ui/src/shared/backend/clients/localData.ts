// What Tarnwick keeps on this machine: the saved workspace (tabs and
// preferences), the list of recent repositories, and the watchers of open
// repositories.

import { readSavedRepositories, type SavedRepository } from "../../repository";
import { BackendGateway } from "../gateway";
import type { WorkspaceState } from "../types";

export const localDataClient = {
  /** The saved workspace record, read by the frame's restore; null when nothing was saved. */
  loadWorkspace: async (): Promise<unknown> => BackendGateway.loadWorkspaceState(),
  saveWorkspace: async (state: WorkspaceState): Promise<void> => void (await BackendGateway.saveWorkspaceState(state)),
  recentRepositories: async (): Promise<SavedRepository[]> => readSavedRepositories(await BackendGateway.listSavedRepositories()),
  /** Puts the repository first in the recent list; answers the new list. */
  remember: async (root: string, name: string): Promise<SavedRepository[]> =>
    readSavedRepositories(await BackendGateway.rememberRepository(root, name)),
  /** Takes the repository off the recent list; answers the new list. */
  forget: async (path: string): Promise<SavedRepository[]> => readSavedRepositories(await BackendGateway.forgetRepository(path)),
  startWatcher: async (root: string): Promise<void> => void (await BackendGateway.startRepositoryWatcher(root)),
  stopWatcher: async (root: string | null): Promise<void> => void (await BackendGateway.stopRepositoryWatcher(root)),
};
