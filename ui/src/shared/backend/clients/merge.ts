// Merges between local branches: the live preview, running the merge (in the
// workspace or isolated in a temporary worktree), and the pending isolated
// merge with its continue, abort and cleanup.

import { isRecord, readBranches, readRepositoryStatus, type GitBranch, type RepositoryStatus } from "../../repository";
import { BackendGateway } from "../gateway";
import { field, optionalField, recordOf } from "./read";
import { readCleanup, readSetAside, type SetAsideFiles } from "./setAside";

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
  /** "preparing", "merging", "conflicted", "ready-to-continue", "completed", "failed" or "aborted"; a pending check answers "waiting" while a Git left running still works on it. */
  status: string;
  targetHeadBefore: string;
  isolated: boolean;
  failureDetail: string | null;
}

/** The answer of a merge, continue or abort. */
export interface MergeOperationResult {
  /** "completed", "conflicted", "ready-to-continue" (conflicts rerere resolved, to review) or "aborted". */
  status: string;
  output: string;
  operation: MergeOperation | null;
  /** What the command kept aside (an abort, a temporary worktree removed); absent when nothing. */
  setAside?: SetAsideFiles;
}

export function readMergePreview(value: unknown): MergePreview {
  const item = recordOf(value);
  const reason = optionalField(item, "unavailableReason", "string");
  return {
    sourceBranch: field(item, "sourceBranch", "string"),
    targetBranch: field(item, "targetBranch", "string"),
    workspaceBranch: field(item, "workspaceBranch", "string"),
    commitsToIntegrate: field(item, "commitsToIntegrate", "number"),
    targetOnlyCommits: field(item, "targetOnlyCommits", "number"),
    status: field(item, "status", "string"),
    willCreateMergeCommit: field(item, "willCreateMergeCommit", "boolean"),
    workspaceDirty: field(item, "workspaceDirty", "boolean"),
    requiresIsolatedWorktree: field(item, "requiresIsolatedWorktree", "boolean"),
    targetWorktreePath: optionalField(item, "targetWorktreePath", "string"),
    // A reason always forbids the merge, whatever the flag says.
    canMerge: field(item, "canMerge", "boolean") && reason === null,
    unavailableReason: reason,
  };
}

/** Narrows a stored merge record; `null` reads as none. */
export function readMergeOperation(value: unknown): MergeOperation | null {
  if (!isRecord(value)) return null;
  const worktree = optionalField(value, "temporaryWorktreePath", "string");
  return {
    operationId: field(value, "operationId", "string"),
    repositoryId: field(value, "repositoryId", "string"),
    repositoryPath: field(value, "repositoryPath", "string"),
    sourceBranch: field(value, "sourceBranch", "string"),
    targetBranch: field(value, "targetBranch", "string"),
    originalWorkspaceBranch: field(value, "originalWorkspaceBranch", "string"),
    temporaryWorktreePath: worktree === "" ? null : worktree,
    startedAt: field(value, "startedAt", "number"),
    status: field(value, "status", "string"),
    targetHeadBefore: field(value, "targetHeadBefore", "string"),
    isolated: field(value, "isolated", "boolean"),
    failureDetail: optionalField(value, "failureDetail", "string"),
  };
}

export function readMergeResult(value: unknown): MergeOperationResult {
  const item = recordOf(value);
  const setAside = readSetAside(item.setAside);
  return {
    status: field(item, "status", "string"),
    output: field(item, "output", "string"),
    operation: readMergeOperation(item.operation),
    ...(setAside ? { setAside } : {}),
  };
}

export interface MergeClient {
  merge(repoPath: string, source: string, target: string, strategy?: MergeStrategyWord): Promise<MergeOperationResult>;
  preview(repoPath: string, source: string, target: string, strategy?: MergeStrategyWord): Promise<MergePreview>;
  pending(repoPath: string): Promise<MergeOperation | null>;
  continue(repoPath: string, operationId: string | null): Promise<MergeOperationResult>;
  abort(repoPath: string, operationId: string | null): Promise<MergeOperationResult>;
  /** The sentence naming what the cleanup kept aside, null when it kept nothing. */
  cleanup(repoPath: string, operationId: string): Promise<string | null>;
  inspect(path: string): Promise<RepositoryStatus>;
  branches(repoPath: string): Promise<GitBranch[]>;
}

/** The merge commands, each answer read into a model. */
export const mergeClient: MergeClient = {
  merge: async (repoPath, source, target, strategy = "automatic") =>
    readMergeResult(await BackendGateway.mergeBranches(repoPath, source, target, strategy)),
  preview: async (repoPath, source, target, strategy = "automatic") =>
    readMergePreview(await BackendGateway.previewMerge(repoPath, source, target, strategy)),
  pending: async (repoPath) => readMergeOperation(await BackendGateway.getPendingMerge(repoPath)),
  continue: async (repoPath, operationId) => readMergeResult(await BackendGateway.continueMerge(repoPath, operationId)),
  abort: async (repoPath, operationId) => readMergeResult(await BackendGateway.abortMerge(repoPath, operationId)),
  cleanup: async (repoPath, operationId) => readCleanup(await BackendGateway.cleanupMergeOperation(repoPath, operationId)),
  inspect: async (path) => readRepositoryStatus(await BackendGateway.inspectRepository(path)),
  branches: async (repoPath) => readBranches(await BackendGateway.listBranches(repoPath)),
};
