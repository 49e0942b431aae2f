// Rebases: previews (plain and with the commits an interactive plan offers),
// starting one, the pending operation, and continuing, skipping, aborting or
// cleaning it up. Every answer is read once here into the models below.

import { isRecord, readBranches, readRepositoryStatus, type GitBranch, type RepositoryStatus } from "../../repository";
import { BackendGateway } from "../gateway";
import { field, optionalField, recordOf, recordsOf } from "./read";
import { readCleanup, readSetAside, type SetAsideFiles } from "./setAside";

export type { SetAsideFiles } from "./setAside";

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
  /**
   * "preparing", "rebasing", "conflicted", "ready-to-continue", "completed", "failed" or "aborted";
   * a pending check answers "interrupted" when Git lost a step or left one half applied (only the abort is left);
   * a pending check answers "waiting" while a Git left running still works on it.
   */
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

/** The answer of starting, continuing, skipping or aborting a rebase. */
export interface RebaseOperationResult {
  /** "completed", "conflicted", "ready-to-continue" or "aborted". */
  status: string;
  output: string;
  operation: RebaseOperation | null;
  /** What the command kept aside (an abort, a skip, a temporary worktree removed); absent when nothing. */
  setAside?: SetAsideFiles;
}

// An empty text reads as absent: the screens only show texts that say something.
const nonEmpty = (record: Record<string, unknown>, name: string): string | null => {
  const text = optionalField(record, name, "string");
  return text !== null && text !== "" ? text : null;
};

export function readRebasePreview(value: unknown): RebasePreview {
  const record = recordOf(value);
  return {
    sourceBranch: field(record, "sourceBranch", "string"),
    baseBranch: field(record, "baseBranch", "string"),
    workspaceBranch: field(record, "workspaceBranch", "string"),
    commitsToReapply: field(record, "commitsToReapply", "number"),
    publishedCommits: field(record, "publishedCommits", "number"),
    status: field(record, "status", "string"),
    workspaceDirty: field(record, "workspaceDirty", "boolean"),
    sourceIsWorkspace: field(record, "sourceIsWorkspace", "boolean"),
    requiresIsolatedWorktree: field(record, "requiresIsolatedWorktree", "boolean"),
    sourceWorktreePath: nonEmpty(record, "sourceWorktreePath"),
    canRebase: field(record, "canRebase", "boolean"),
    unavailableReason: nonEmpty(record, "unavailableReason"),
  };
}

export function readPlanCommit(value: unknown): RebasePlanCommit {
  const record = recordOf(value);
  return {
    hash: field(record, "hash", "string"),
    shortHash: field(record, "shortHash", "string"),
    subject: field(record, "subject", "string"),
    authorName: field(record, "authorName", "string"),
    authorEmail: field(record, "authorEmail", "string"),
    authoredAt: field(record, "authoredAt", "string"),
    message: field(record, "message", "string"),
  };
}

export function readInteractivePreview(value: unknown): InteractiveRebasePreview {
  const record = recordOf(value);
  return {
    preview: readRebasePreview(record.preview),
    commits: recordsOf(field(record, "commits", "array"))
      .map(readPlanCommit)
      .filter((commit) => commit.hash !== ""),
  };
}

/** The steps of a stored plan; a step with an action this interface does not know is left out. */
function readTodo(value: unknown[] | null): RebaseTodoItem[] | null {
  if (value === null) return null;
  return recordsOf(value).flatMap((item) => {
    const hash = field(item, "hash", "string");
    const action = field(item, "action", "string");
    return hash !== "" && isRebaseTodoAction(action) ? [{ hash, action, message: field(item, "message", "string") }] : [];
  });
}

/** A stored rebase; null reads as none. */
export function readRebaseOperation(value: unknown): RebaseOperation | null {
  if (!isRecord(value)) return null;
  return {
    operationId: field(value, "operationId", "string"),
    repositoryId: field(value, "repositoryId", "string"),
    repositoryPath: field(value, "repositoryPath", "string"),
    branchToRewrite: field(value, "branchToRewrite", "string"),
    baseBranch: field(value, "baseBranch", "string"),
    originalWorkspaceBranch: field(value, "originalWorkspaceBranch", "string"),
    temporaryWorktreePath: nonEmpty(value, "temporaryWorktreePath"),
    startedAt: field(value, "startedAt", "number"),
    status: field(value, "status", "string"),
    sourceHeadBefore: field(value, "sourceHeadBefore", "string"),
    baseHeadBefore: field(value, "baseHeadBefore", "string"),
    isolated: field(value, "isolated", "boolean"),
    failureDetail: nonEmpty(value, "failureDetail"),
    upstream: nonEmpty(value, "upstream"),
    upstreamHeadBefore: nonEmpty(value, "upstreamHeadBefore"),
    publishedCommits: field(value, "publishedCommits", "number"),
    currentCommit: nonEmpty(value, "currentCommit"),
    appliedCommits: optionalField(value, "appliedCommits", "number"),
    totalCommits: optionalField(value, "totalCommits", "number"),
    interactive: field(value, "interactive", "boolean"),
    interactiveTodo: readTodo(optionalField(value, "interactiveTodo", "array")),
  };
}

export function readRebaseResult(value: unknown): RebaseOperationResult {
  const record = recordOf(value);
  const setAside = readSetAside(record.setAside);
  return {
    status: field(record, "status", "string"),
    output: field(record, "output", "string"),
    operation: readRebaseOperation(record.operation),
    ...(setAside ? { setAside } : {}),
  };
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
  /** The sentence naming what the cleanup kept aside, null when it kept nothing. */
  cleanup(repoPath: string, operationId: string): Promise<string | null>;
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
  cleanup: async (repoPath, operationId) => readCleanup(await BackendGateway.cleanupRebaseOperation(repoPath, operationId)),
  inspect: async (path) => readRepositoryStatus(await BackendGateway.inspectRepository(path)),
  branches: async (repoPath) => readBranches(await BackendGateway.listBranches(repoPath)),
};
