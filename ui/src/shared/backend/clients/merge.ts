// Merges between local branches: the live preview, running the merge (in the
// workspace or isolated in a temporary worktree), and the pending isolated
// merge with its continue, abort and cleanup.

import { readBranches, readRepositoryStatus, type GitBranch, type RepositoryStatus } from "../../repository";
import { MergeService } from "../services";
import { countOf, recordOf, textOf, textOrNull } from "./read";

/** How the merge integrates: fast-forward when possible, or always a merge commit. */
export type MergeStrategyWord = "automatic" | "no-ff";

/** What `preview_merge` tells about integrating `sourceBranch` into `targetBranch`. */
export interface MergePreview {
  sourceBranch: string;
  targetBranch: string;
  workspaceBranch: string;
  commitsToIntegrate: number;
  targetOnlyCommits: number;
  /** "up-to-date", "fast-forward" or "merge". */
  status: string;
  willCreateMergeCommit: boolean;
  workspaceDirty: boolean;
  requiresIsolatedWorktree: boolean;
  targetWorktreePath: string | null;
  canMerge: boolean;
  unavailableReason: string | null;
}

/** A recorded merge (only isolated merges are stored). */
export interface MergeOperation {
  operationId: string;
  repositoryId: string;
  repositoryPath: string;
  sourceBranch: string;
  targetBranch: string;
  originalWorkspaceBranch: string;
  temporaryWorktreePath: string | null;
  startedAt: number;
  /** "preparing", "merging", "conflicted", "ready-to-continue", "completed", "failed" or "aborted". */
  status: string;
  targetHeadBefore: string;
  isolated: boolean;
  failureDetail: string | null;
}

/** The answer of a merge, continue or abort. */
export interface MergeOperationResult {
  /** "completed", "conflicted" or "aborted". */
  status: string;
  output: string;
  operation: MergeOperation | null;
}

export function readMergePreview(value: unknown): MergePreview {
  const item = recordOf(value);
  const reason = textOrNull(item.unavailableReason);
  return {
    sourceBranch: textOf(item.sourceBranch),
    targetBranch: textOf(item.targetBranch),
    workspaceBranch: textOf(item.workspaceBranch),
    commitsToIntegrate: countOf(item.commitsToIntegrate),
    targetOnlyCommits: countOf(item.targetOnlyCommits),
    status: textOf(item.status),
    willCreateMergeCommit: item.willCreateMergeCommit === true,
    workspaceDirty: item.workspaceDirty === true,
    requiresIsolatedWorktree: item.requiresIsolatedWorktree === true,
    targetWorktreePath: textOrNull(item.targetWorktreePath),
    // A reason always forbids the merge, whatever the flag says.
    canMerge: item.canMerge === true && reason === null,
    unavailableReason: reason,
  };
}

/** Narrows a stored merge record; `null` (or anything without an identifier) reads as none. */
export function readMergeOperation(value: unknown): MergeOperation | null {
  if (typeof value !== "object" || value === null) return null;
  const item = recordOf(value);
  const operationId = textOf(item.operationId);
  if (operationId === "") return null;
  const worktree = textOrNull(item.temporaryWorktreePath);
  return {
    operationId,
    repositoryId: textOf(item.repositoryId),
    repositoryPath: textOf(item.repositoryPath),
    sourceBranch: textOf(item.sourceBranch),
    targetBranch: textOf(item.targetBranch),
    originalWorkspaceBranch: textOf(item.originalWorkspaceBranch),
    temporaryWorktreePath: worktree === "" ? null : worktree,
    startedAt: countOf(item.startedAt),
    status: textOf(item.status),
    targetHeadBefore: textOf(item.targetHeadBefore),
    isolated: item.isolated === true,
    failureDetail: textOrNull(item.failureDetail),
  };
}

export function readMergeResult(value: unknown): MergeOperationResult {
  const item = recordOf(value);
  return { status: textOf(item.status), output: textOf(item.output), operation: readMergeOperation(item.operation) };
}

export interface MergeClient {
  merge(repoPath: string, source: string, target: string, strategy?: MergeStrategyWord): Promise<MergeOperationResult>;
  preview(repoPath: string, source: string, target: string, strategy?: MergeStrategyWord): Promise<MergePreview>;
  pending(repoPath: string): Promise<MergeOperation | null>;
  continue(repoPath: string, operationId: string | null): Promise<MergeOperationResult>;
  abort(repoPath: string, operationId: string | null): Promise<MergeOperationResult>;
  cleanup(repoPath: string, operationId: string): Promise<void>;
  inspect(path: string): Promise<RepositoryStatus>;
  branches(repoPath: string): Promise<GitBranch[]>;
}

/** The one shared merge service; the client reads each of its answers into a model. */
const service = new MergeService();

export const mergeClient: MergeClient = {
  merge: async (repoPath, source, target, strategy = "automatic") => readMergeResult(await service.merge(repoPath, source, target, strategy)),
  preview: async (repoPath, source, target, strategy = "automatic") => readMergePreview(await service.preview(repoPath, source, target, strategy)),
  pending: async (repoPath) => readMergeOperation(await service.pending(repoPath)),
  continue: async (repoPath, operationId) => readMergeResult(await service.continue(repoPath, operationId)),
  abort: async (repoPath, operationId) => readMergeResult(await service.abort(repoPath, operationId)),
  cleanup: async (repoPath, operationId) => void (await service.cleanup(repoPath, operationId)),
  inspect: async (path) => readRepositoryStatus(await service.inspect(path)),
  branches: async (repoPath) => readBranches(await service.branches(repoPath)),
};
