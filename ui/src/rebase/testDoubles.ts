// Doubles for the rebase flow's tests: a client whose answers a test replaces,
// records built like the backend's, and the frame facilities that remember what they were asked.

import { vi } from "vitest";
import type {
  InteractiveRebasePreview,
  RebaseClient,
  RebaseOperation,
  RebaseOperationResult,
  RebasePlanCommit,
  RebasePreview,
} from "../shared/backend/clients";
import type { MessageOptions, ToastAction } from "../shared/notify";
import type { RepositoryStatus, StatusEntry } from "../shared/repository";
import { repositoryStatus } from "../shared/testing/fixtures";
import type { RebaseFlowInput } from "./useRebaseFlow";

export function readyPreview(source: string, base: string, change: Partial<RebasePreview> = {}): RebasePreview {
  return {
    sourceBranch: source,
    baseBranch: base,
    workspaceBranch: "feature",
    commitsToReapply: 2,
    publishedCommits: 0,
    status: "ready",
    workspaceDirty: false,
    sourceIsWorkspace: source === "feature",
    requiresIsolatedWorktree: source !== "feature",
    sourceWorktreePath: null,
    canRebase: true,
    unavailableReason: null,
    ...change,
  };
}

export function planCommit(hash: string, subject: string): RebasePlanCommit {
  return {
    hash,
    shortHash: hash.slice(0, 7),
    subject,
    authorName: "Ana",
    authorEmail: "ana@example.com",
    authoredAt: "2026-03-03T10:00:00+00:00",
    message: `${subject}\n\nCuerpo de ${subject}`,
  };
}

export const COMMITS = [planCommit("aaaaaaa1111", "Primero"), planCommit("bbbbbbb2222", "Segundo"), planCommit("ccccccc3333", "Tercero")];

export function interactivePreview(source: string, base: string, commits = COMMITS): InteractiveRebasePreview {
  return { preview: readyPreview(source, base, { commitsToReapply: commits.length }), commits };
}

export function operation(change: Partial<RebaseOperation> = {}): RebaseOperation {
  return {
    operationId: "op-1",
    repositoryId: "repo-1",
    repositoryPath: "/repo",
    branchToRewrite: "feature",
    baseBranch: "main",
    originalWorkspaceBranch: "feature",
    temporaryWorktreePath: null,
    startedAt: 1,
    status: "conflicted",
    sourceHeadBefore: "s".repeat(40),
    baseHeadBefore: "b".repeat(40),
    isolated: false,
    failureDetail: null,
    upstream: null,
    upstreamHeadBefore: null,
    publishedCommits: 0,
    currentCommit: null,
    appliedCommits: null,
    totalCommits: null,
    interactive: false,
    interactiveTodo: null,
    ...change,
  };
}

export const result = (status: string, op: RebaseOperation | null = null, output = ""): RebaseOperationResult => ({ status, output, operation: op });

export const conflictEntry = (path: string): StatusEntry => ({ path, oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" });

export function fakeClient(change: Partial<RebaseClient> = {}): { [K in keyof RebaseClient]: ReturnType<typeof vi.fn> & RebaseClient[K] } {
  const client: RebaseClient = {
    preview: async (_root, source, base) => readyPreview(source, base),
    previewInteractive: async (_root, source, base) => interactivePreview(source, base),
    pending: async () => null,
    rebase: async () => result("completed"),
    interactiveRebase: async () => result("completed"),
    continue: async () => result("completed"),
    abort: async () => result("aborted"),
    skip: async () => result("completed"),
    cleanup: async () => null,
    inspect: async (path) => repositoryStatus({ root: path }),
    branches: async () => [],
    ...change,
  };
  return Object.fromEntries(Object.entries(client).map(([key, method]) => [key, vi.fn(method)])) as never;
}

export interface Shown {
  title: string;
  type?: string;
  message?: string;
  action?: ToastAction;
  options?: MessageOptions;
}

/** The flow's input over a repository on "feature", with the facilities recording their calls. */
export function flowInput(client: RebaseClient, status: Partial<RepositoryStatus> = {}, change: Partial<RebaseFlowInput> = {}) {
  const shown: Shown[] = [];
  const progress: string[] = [];
  const repository = repositoryStatus({ root: "/repo", branch: "feature", ...status });
  const input: RebaseFlowInput = {
    repository,
    branches: [
      { name: "feature", current: true, upstream: null, ahead: 0, behind: 0 },
      { name: "main", current: false, upstream: null, ahead: 0, behind: 0 },
      { name: "topic", current: false, upstream: null, ahead: 0, behind: 0 },
    ],
    reloadRepository: vi.fn(async () => repository),
    showMessage: (title, type, message, action, options) => shown.push({ title, type, message, action, options }),
    showProgress: (title) => {
      progress.push(title);
      return { success: () => undefined, warning: () => undefined, error: () => undefined, dismiss: () => undefined };
    },
    onResolveConflicts: vi.fn(),
    confirm: vi.fn(async () => true),
    client,
    ...change,
  };
  return { input, shown, progress };
}
