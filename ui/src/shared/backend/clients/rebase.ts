// Rebases: previews (plain and with the commits an interactive plan offers),
// starting one, the pending operation, and continuing, skipping, aborting or
// cleaning it up. Every answer is read once here into the models below.

import { readBranches, readRepositoryStatus, type GitBranch, type RepositoryStatus } from "../../repository";
import { BackendGateway } from "../gateway";
import { countOf, countOrNull, recordOf, recordsOf, textOf, textOrNull } from "./read";

/** What an interactive plan does with one commit. */
export type RebaseTodoAction = "pick" | "reword" | "edit" | "squash" | "fixup" | "drop";

export const REBASE_TODO_ACTIONS: readonly RebaseTodoAction[] = ["pick", "reword", "edit", "squash", "fixup", "drop"];

export function isRebaseTodoAction(value: unknown): value is RebaseTodoAction {
  return typeof value === "string" && (REBASE_TODO_ACTIONS as readonly string[]).includes(value);
}

/** The summary of a rebase of `sourceBranch` onto `baseBranch`, computed before it runs. */
export interface RebasePreview {
  sourceBranch: string;
  baseBranch: string;
  workspaceBranch: string;
  commitsToReapply: number;
  publishedCommits: number;
  /** "ready", "dirty", "up-to-date", "unavailable", "incompatible" or "same-branch". */
  status: string;
  workspaceDirty: boolean;
  sourceIsWorkspace: boolean;
  requiresIsolatedWorktree: boolean;
  sourceWorktreePath: string | null;
  canRebase: boolean;
  unavailableReason: string | null;
}

/** One commit the plan editor offers. */
export interface RebasePlanCommit {
  hash: string;
  shortHash: string;
  subject: string;
  authorName: string;
  authorEmail: string;
  authoredAt: string;
  message: string;
}

export interface InteractiveRebasePreview {
  preview: RebasePreview;
  /** Oldest first; empty whenever the preview cannot rebase. */
  commits: RebasePlanCommit[];
}

/** One step of an interactive plan. */
export interface RebaseTodoItem {
  hash: string;
  action: RebaseTodoAction;
  message: string;
}

/** A rebase recorded by the backend, in place or in a temporary worktree. */
export interface RebaseOperation {
  operationId: string;
  repositoryId: string;
  repositoryPath: string;
  branchToRewrite: string;
  baseBranch: string;
  originalWorkspaceBranch: string;
  temporaryWorktreePath: string | null;
  startedAt: number;
  status: string;
  sourceHeadBefore: string;
  baseHeadBefore: string;
  isolated: boolean;
  failureDetail: string | null;
  upstream: string | null;
  upstreamHeadBefore: string | null;
  publishedCommits: number;
  currentCommit: string | null;
  appliedCommits: number | null;
  totalCommits: number | null;
  interactive: boolean;
  interactiveTodo: RebaseTodoItem[] | null;
}

/** The answer of starting, continuing or skipping a rebase. */
export interface RebaseOperationResult {
  /** "completed", "conflicted", "ready-to-continue" or "aborted". */
  status: string;
  output: string;
  operation: RebaseOperation | null;
}

// An empty text reads as absent: the screens only show texts that say something.
const nonEmpty = (value: unknown): string | null => {
  const text = textOrNull(value);
  return text !== null && text !== "" ? text : null;
};

export function readRebasePreview(value: unknown): RebasePreview {
  const record = recordOf(value);
  return {
    sourceBranch: textOf(record.sourceBranch),
    baseBranch: textOf(record.baseBranch),
    workspaceBranch: textOf(record.workspaceBranch),
    commitsToReapply: countOf(record.commitsToReapply),
    publishedCommits: countOf(record.publishedCommits),
    status: textOf(record.status),
    workspaceDirty: record.workspaceDirty === true,
    sourceIsWorkspace: record.sourceIsWorkspace === true,
    requiresIsolatedWorktree: record.requiresIsolatedWorktree === true,
    sourceWorktreePath: nonEmpty(record.sourceWorktreePath),
    canRebase: record.canRebase === true,
    unavailableReason: nonEmpty(record.unavailableReason),
  };
}

export function readPlanCommit(value: unknown): RebasePlanCommit {
  const record = recordOf(value);
  const hash = textOf(record.hash);
  return {
    hash,
    shortHash: textOf(record.shortHash, hash.slice(0, 7)),
    subject: textOf(record.subject),
    authorName: textOf(record.authorName),
    authorEmail: textOf(record.authorEmail),
    authoredAt: textOf(record.authoredAt),
    message: textOf(record.message),
  };
}

export function readInteractivePreview(value: unknown): InteractiveRebasePreview {
  const record = recordOf(value);
  return {
    preview: readRebasePreview(record.preview),
    commits: recordsOf(record.commits)
      .map(readPlanCommit)
      .filter((commit) => commit.hash !== ""),
  };
}

/** The steps of a stored plan; a step without a hash or with an unknown action is left out. */
function readTodo(value: unknown): RebaseTodoItem[] | null {
  if (!Array.isArray(value)) return null;
  return recordsOf(value).flatMap((item) =>
    typeof item.hash === "string" && item.hash !== "" && isRebaseTodoAction(item.action)
      ? [{ hash: item.hash, action: item.action, message: textOf(item.message) }]
      : [],
  );
}

/** A stored rebase; anything without an operation id is no operation. */
export function readRebaseOperation(value: unknown): RebaseOperation | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const record = recordOf(value);
  const operationId = textOf(record.operationId);
  if (operationId === "") return null;
  return {
    operationId,
    repositoryId: textOf(record.repositoryId),
    repositoryPath: textOf(record.repositoryPath),
    branchToRewrite: textOf(record.branchToRewrite),
    baseBranch: textOf(record.baseBranch),
    originalWorkspaceBranch: textOf(record.originalWorkspaceBranch),
    temporaryWorktreePath: nonEmpty(record.temporaryWorktreePath),
    startedAt: countOf(record.startedAt),
    status: textOf(record.status),
    sourceHeadBefore: textOf(record.sourceHeadBefore),
    baseHeadBefore: textOf(record.baseHeadBefore),
    isolated: record.isolated === true,
    failureDetail: nonEmpty(record.failureDetail),
    upstream: nonEmpty(record.upstream),
    upstreamHeadBefore: nonEmpty(record.upstreamHeadBefore),
    publishedCommits: countOf(record.publishedCommits),
    currentCommit: nonEmpty(record.currentCommit),
    appliedCommits: countOrNull(record.appliedCommits),
    totalCommits: countOrNull(record.totalCommits),
    interactive: record.interactive === true,
    interactiveTodo: readTodo(record.interactiveTodo),
  };
}

export function readRebaseResult(value: unknown): RebaseOperationResult {
  const record = recordOf(value);
  return { status: textOf(record.status), output: textOf(record.output), operation: readRebaseOperation(record.operation) };
}

/** The rebase commands as the rebase flow uses them; a test hands the flow its own. */
export interface RebaseClient {
  preview(repoPath: string, source: string, base: string): Promise<RebasePreview>;
  previewInteractive(repoPath: string, source: string, base: string): Promise<InteractiveRebasePreview>;
  /** The pending rebase of the repository, re-examined by the backend, or null. */
  pending(repoPath: string): Promise<RebaseOperation | null>;
  rebase(repoPath: string, source: string, base: string): Promise<RebaseOperationResult>;
  interactiveRebase(repoPath: string, source: string, base: string, plan: readonly RebaseTodoItem[]): Promise<RebaseOperationResult>;
  continue(repoPath: string, operationId: string | null): Promise<RebaseOperationResult>;
  abort(repoPath: string, operationId: string | null): Promise<RebaseOperationResult>;
  skip(repoPath: string, operationId: string | null): Promise<RebaseOperationResult>;
  cleanup(repoPath: string, operationId: string): Promise<void>;
  /** The status of a folder: the repository, or the temporary worktree of an operation. */
  inspect(path: string): Promise<RepositoryStatus>;
  branches(repoPath: string): Promise<GitBranch[]>;
}

export const rebaseClient: RebaseClient = {
  preview: async (repoPath, source, base) => readRebasePreview(await BackendGateway.previewRebase(repoPath, source, base)),
  previewInteractive: async (repoPath, source, base) =>
    readInteractivePreview(await BackendGateway.previewInteractiveRebase(repoPath, source, base)),
  pending: async (repoPath) => readRebaseOperation(await BackendGateway.getPendingRebase(repoPath)),
  rebase: async (repoPath, source, base) => readRebaseResult(await BackendGateway.rebaseBranches(repoPath, source, base)),
  interactiveRebase: async (repoPath, source, base, plan) =>
    readRebaseResult(
      await BackendGateway.interactiveRebase(
        repoPath,
        source,
        base,
        plan.map((item) => ({ hash: item.hash, action: item.action, message: item.message })),
      ),
    ),
  continue: async (repoPath, operationId) => readRebaseResult(await BackendGateway.continueRebase(repoPath, operationId)),
  abort: async (repoPath, operationId) => readRebaseResult(await BackendGateway.abortRebase(repoPath, operationId)),
  skip: async (repoPath, operationId) => readRebaseResult(await BackendGateway.skipRebase(repoPath, operationId)),
  cleanup: async (repoPath, operationId) => void (await BackendGateway.cleanupRebaseOperation(repoPath, operationId)),
  inspect: async (path) => readRepositoryStatus(await BackendGateway.inspectRepository(path)),
  branches: async (repoPath) => readBranches(await BackendGateway.listBranches(repoPath)),
};
