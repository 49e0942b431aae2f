// Conflicted files: their versions read once into a model, taking one side
// whole, and writing a merged result into the work tree.

import { BackendGateway } from "../gateway";
import { field, recordOf, textOrNull } from "./read";

export interface ConflictVersions {
  path: string;
  base: string | null;
  ours: string | null;
  theirs: string | null;
  result: string | null;
  /**
   * False when a version or the work-tree file is not UTF-8 text: their
   * texts then lost bytes, and only a whole version can be taken.
   */
  isText: boolean;
}

/** Narrows a `get_conflict_versions` answer; a version the file lacks is null. */
export function readConflictVersions(value: unknown, path: string): ConflictVersions {
  const data = recordOf(value);
  return {
    path: field(data, "path", "string") || path,
    base: textOrNull(data.base),
    ours: textOrNull(data.ours),
    theirs: textOrNull(data.theirs),
    result: textOrNull(data.result),
    isText: field(data, "isText", "boolean"),
  };
}

export interface ConflictClient {
  versions(repoPath: string, filePath: string): Promise<ConflictVersions>;
  choose(repoPath: string, filePath: string, side: string): Promise<void>;
  writeResult(repoPath: string, filePath: string, content: string): Promise<void>;
}

export const conflictClient: ConflictClient = {
  versions: async (repoPath, filePath) => readConflictVersions(await BackendGateway.getConflictVersions(repoPath, filePath), filePath),
  choose: async (repoPath, filePath, side) => void (await BackendGateway.resolveConflict(repoPath, filePath, side)),
  writeResult: async (repoPath, filePath, content) => void (await BackendGateway.writeConflictResult(repoPath, filePath, content)),
};
