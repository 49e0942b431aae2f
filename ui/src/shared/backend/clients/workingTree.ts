// Changing the work tree and the index: staging, unstaging and discarding
// whole files or hunks, and the actions on a folder of changes.

import { BackendGateway } from "../gateway";

export const workingTreeClient = {
  /**
   * Stages a file. A conflicted file that still holds conflict markers is refused (kind
   * "conflict-markers") unless `markersConfirmed` says the user chose to stage it so.
   */
  stage: async (root: string, path: string, oldPath: string | null, markersConfirmed = false): Promise<void> =>
    void (await BackendGateway.stageFile(root, path, oldPath, markersConfirmed)),
  unstage: async (root: string, path: string, oldPath: string | null): Promise<void> =>
    void (await BackendGateway.unstageFile(root, path, oldPath)),
  unstageAll: async (root: string): Promise<void> => void (await BackendGateway.unstageAllFiles(root)),
  discard: async (root: string, path: string, oldPath: string | null, kind: string): Promise<void> =>
    void (await BackendGateway.discardFile(root, path, oldPath, kind)),
  /** Applies a hunk patch to the index, or takes it out of the index when `reverse`. */
  applyHunk: async (root: string, path: string, oldPath: string | null, patch: string, reverse: boolean): Promise<void> =>
    void (await BackendGateway.applyFileHunk(root, path, oldPath, patch, reverse)),
  discardHunk: async (root: string, path: string, oldPath: string | null, patch: string): Promise<void> =>
    void (await BackendGateway.discardFileHunk(root, path, oldPath, patch)),
  /** Stages, unstages or discards every change under a folder. */
  changeFolder: async (root: string, folder: string, action: string): Promise<void> =>
    void (await BackendGateway.changeRepositoryFolder(root, folder, action)),
};
