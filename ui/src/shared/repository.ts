// Records of the repository-reading commands as the interface reads them,
// and the rules the frame uses to tell repositories apart.

import { field, isRecord, optionalField } from "./backend/clients/read";

export interface StatusEntry {
  path: string;
  oldPath: string | null;
  status: string;
  indexStatus: string;
  worktreeStatus: string;
  kind: string;
}

export interface RepositoryStatus {
  name: string;
  root: string;
  branch: string;
  ahead: number;
  behind: number;
  clean: boolean;
  mergeInProgress: boolean;
  rebaseInProgress: boolean;
  cherryPickInProgress: boolean;
  /** A revert stopped on a conflict (continued or aborted like a cherry-pick); absent reads as false. */
  revertInProgress?: boolean;
  /**
   * The cherry-pick or revert in progress was interrupted before its commit (the application closed while Git
   * ran): its result is staged with nothing of Git's left to continue it, so only its abort is offered. Absent
   * reads as false.
   */
  pickInterrupted?: boolean;
  /**
   * Of those interrupted, one whose abort (its way back to the start) was itself interrupted: the abort is to run
   * again. Absent reads as false.
   */
  pickAbortInterrupted?: boolean;
  /** The current branch's upstream ("remote/branch"); null or absent without one. */
  upstream?: string | null;
  /** The upstream is configured but its branch is gone from the remote: ahead is 0, yet nothing is published. */
  upstreamGone?: boolean;
  files: StatusEntry[];
}

export interface HistoryEntry {
  hash: string;
  shortHash: string;
  parents: string[];
  subject: string;
  refs: string[];
  authorName: string;
  authorEmail: string;
  authoredAt: string;
  changedFiles: string[];
}

export interface GitRemote {
  name: string;
  fetchUrl: string;
  pushUrl: string;
}

export interface GitBranch {
  name: string;
  current: boolean;
  upstream: string | null;
  ahead: number;
  behind: number;
  /** The upstream is configured but its branch is gone from the remote (absent: false). */
  upstreamGone?: boolean;
}

/**
 * The upstream a branch's commits are published to: none without one, and none when its
 * branch is gone from the remote, so the branch is offered for publishing again.
 */
export function liveUpstream(branch: GitBranch | null | undefined): string | null {
  return branch && !branch.upstreamGone ? branch.upstream : null;
}

/** The current branch's live upstream: none also when the repository's status finds it gone. */
export function currentUpstream(status: RepositoryStatus | null, branch: GitBranch | null | undefined): string | null {
  return status?.upstreamGone ? null : liveUpstream(branch);
}

export interface SavedRepository {
  path: string;
  name: string;
  lastOpenedAt: number;
  /** The folder was gone when the list was answered. */
  missing?: boolean;
}

export type TabKind = "repository" | "new";

export interface RepositoryTab {
  kind: TabKind;
  root: string;
  name: string;
  branch: string;
}

export const MAX_TABS = 6;

/**
 * Whether two paths name the same repository. Paths on this system are
 * case-sensitive and "\" is an ordinary file-name character, so two paths
 * are the same repository only when they are the same text.
 */
export function sameRepositoryPath(left: string, right: string): boolean {
  return left === right;
}

/** The last component of a path without its trailing separators. */
export function folderName(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  const last = trimmed.slice(trimmed.lastIndexOf("/") + 1);
  return last === "" ? "Repositorio" : last;
}

/** The files of a status that are in conflict. */
export function conflictEntries(files: readonly StatusEntry[]): StatusEntry[] {
  return files.filter((entry) => entry.kind === "conflict");
}

export function conflictCount(status: RepositoryStatus): number {
  return conflictEntries(status.files).length;
}

export { isRecord };

/** The texts of a list field, leaving out anything else in it. */
function texts(record: Record<string, unknown>, name: string): string[] {
  return field(record, name, "array").filter((item): item is string => typeof item === "string");
}

/** An upstream field: null, or an empty text, is none. */
function upstreamOf(record: Record<string, unknown>): string | null {
  return optionalField(record, "upstream", "string") || null;
}

/** Narrows an `inspect_repository` answer; throws when it is not a status. */
/**
 * The single-commit operation Git is stopped in ("cherry-pick" or "revert"), continued or aborted alike.
 * None while a rebase holds the repository: a pick's state beside it is the rebase's own step, which only
 * the rebase's ways out take (its continue would commit the staged work under the step's message).
 */
export function pickingInProgress(status: RepositoryStatus): "cherry-pick" | "revert" | null {
  if (status.rebaseInProgress) return null;
  if (status.cherryPickInProgress) return "cherry-pick";
  if (status.revertInProgress) return "revert";
  return null;
}

/** What the changes panel offers for a pending cherry-pick or revert: both ways out, or only the way back. */
export interface PickingWaysOut {
  picking: "cherry-pick" | "revert";
  /** False for a pick interrupted before its commit: only its abort gets the user back to the start. */
  canContinue: boolean;
}

export function pickingWaysOut(status: RepositoryStatus): PickingWaysOut | null {
  const picking = pickingInProgress(status);
  if (!picking) return null;
  return { picking, canContinue: status.pickInterrupted !== true };
}

/** Whether Git is stopped in a merge, a rebase, a cherry-pick or a revert. */
export function operationInProgress(status: RepositoryStatus): boolean {
  return status.mergeInProgress || status.rebaseInProgress || pickingInProgress(status) !== null;
}

export function readRepositoryStatus(value: unknown): RepositoryStatus {
  if (!isRecord(value) || typeof value.root !== "string") {
    throw new Error("La respuesta del estado del repositorio no es válida.");
  }
  return {
    name: field(value, "name", "string"),
    root: value.root,
    branch: field(value, "branch", "string"),
    ahead: field(value, "ahead", "number"),
    behind: field(value, "behind", "number"),
    clean: field(value, "clean", "boolean"),
    mergeInProgress: field(value, "mergeInProgress", "boolean"),
    rebaseInProgress: field(value, "rebaseInProgress", "boolean"),
    cherryPickInProgress: field(value, "cherryPickInProgress", "boolean"),
    revertInProgress: field(value, "revertInProgress", "boolean"),
    pickInterrupted: field(value, "pickInterrupted", "boolean"),
    pickAbortInterrupted: field(value, "pickAbortInterrupted", "boolean"),
    upstream: upstreamOf(value),
    upstreamGone: field(value, "upstreamGone", "boolean"),
    files: field(value, "files", "array")
      .filter(isRecord)
      .map((file) => ({
        path: field(file, "path", "string"),
        oldPath: optionalField(file, "oldPath", "string"),
        status: field(file, "status", "string"),
        indexStatus: field(file, "indexStatus", "string"),
        worktreeStatus: field(file, "worktreeStatus", "string"),
        kind: field(file, "kind", "string"),
      })),
  };
}

export function readHistory(value: unknown): HistoryEntry[] {
  if (!Array.isArray(value)) {
    return [];
  }
  return value.filter(isRecord).map((entry) => ({
    hash: field(entry, "hash", "string"),
    shortHash: field(entry, "shortHash", "string"),
    parents: texts(entry, "parents"),
    subject: field(entry, "subject", "string"),
    refs: texts(entry, "refs"),
    authorName: field(entry, "authorName", "string"),
    authorEmail: field(entry, "authorEmail", "string"),
    authoredAt: field(entry, "authoredAt", "string"),
    changedFiles: texts(entry, "changedFiles"),
  }));
}

export function readRemotes(value: unknown): GitRemote[] {
  if (!Array.isArray(value)) {
    return [];
  }
  return value.filter(isRecord).map((remote) => ({
    name: field(remote, "name", "string"),
    fetchUrl: field(remote, "fetchUrl", "string"),
    pushUrl: field(remote, "pushUrl", "string"),
  }));
}

export function readBranches(value: unknown): GitBranch[] {
  if (!Array.isArray(value)) {
    return [];
  }
  return value.filter(isRecord).map((branch) => ({
    name: field(branch, "name", "string"),
    current: field(branch, "current", "boolean"),
    upstream: upstreamOf(branch),
    ahead: field(branch, "ahead", "number"),
    behind: field(branch, "behind", "number"),
    upstreamGone: field(branch, "upstreamGone", "boolean"),
  }));
}

/** Narrows a saved-repository list; an entry without a path is left out. */
export function readSavedRepositories(value: unknown): SavedRepository[] {
  if (!Array.isArray(value)) {
    return [];
  }
  return value
    .filter(isRecord)
    .map((entry) => ({
      path: field(entry, "path", "string"),
      name: field(entry, "name", "string"),
      lastOpenedAt: field(entry, "lastOpenedAt", "number"),
      ...(entry.missing === true ? { missing: true } : {}),
    }))
    .filter((entry) => entry.path !== "");
}
