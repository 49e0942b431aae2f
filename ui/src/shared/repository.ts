// Records of the repository-reading commands as the interface reads them,
// and the rules the frame uses to tell repositories apart.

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

/** A plain object (not null, not an array). */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function text(value: unknown, fallback = ""): string {
  return typeof value === "string" ? value : fallback;
}

function strings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
}

function whole(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** Narrows an `inspect_repository` answer; throws when it is not a status. */
export function readRepositoryStatus(value: unknown): RepositoryStatus {
  if (!isRecord(value) || typeof value.root !== "string") {
    throw new Error("La respuesta del estado del repositorio no es válida.");
  }
  const files = Array.isArray(value.files) ? value.files.filter(isRecord) : [];
  return {
    name: text(value.name, "Repositorio"),
    root: value.root,
    branch: text(value.branch),
    ahead: whole(value.ahead),
    behind: whole(value.behind),
    clean: value.clean === true,
    mergeInProgress: value.mergeInProgress === true,
    rebaseInProgress: value.rebaseInProgress === true,
    cherryPickInProgress: value.cherryPickInProgress === true,
    upstream: typeof value.upstream === "string" && value.upstream !== "" ? value.upstream : null,
    upstreamGone: value.upstreamGone === true,
    files: files.map((file) => ({
      path: text(file.path),
      oldPath: typeof file.oldPath === "string" ? file.oldPath : null,
      status: text(file.status),
      indexStatus: text(file.indexStatus),
      worktreeStatus: text(file.worktreeStatus),
      kind: text(file.kind, "modified"),
    })),
  };
}

export function readHistory(value: unknown): HistoryEntry[] {
  if (!Array.isArray(value)) {
    return [];
  }
  return value.filter(isRecord).map((entry) => ({
    hash: text(entry.hash),
    shortHash: text(entry.shortHash, text(entry.hash).slice(0, 7)),
    parents: strings(entry.parents),
    subject: text(entry.subject),
    refs: strings(entry.refs),
    authorName: text(entry.authorName),
    authorEmail: text(entry.authorEmail),
    authoredAt: text(entry.authoredAt),
    changedFiles: strings(entry.changedFiles),
  }));
}

export function readRemotes(value: unknown): GitRemote[] {
  if (!Array.isArray(value)) {
    return [];
  }
  return value.filter(isRecord).map((remote) => ({
    name: text(remote.name),
    fetchUrl: text(remote.fetchUrl),
    pushUrl: text(remote.pushUrl),
  }));
}

export function readBranches(value: unknown): GitBranch[] {
  if (!Array.isArray(value)) {
    return [];
  }
  return value.filter(isRecord).map((branch) => ({
    name: text(branch.name),
    current: branch.current === true,
    upstream: typeof branch.upstream === "string" && branch.upstream !== "" ? branch.upstream : null,
    ahead: whole(branch.ahead),
    behind: whole(branch.behind),
    upstreamGone: branch.upstreamGone === true,
  }));
}

export function readSavedRepositories(value: unknown): SavedRepository[] {
  if (!Array.isArray(value)) {
    return [];
  }
  return value
    .filter(isRecord)
    .filter((entry) => typeof entry.path === "string" && entry.path !== "")
    .map((entry) => ({
      path: entry.path as string,
      name: text(entry.name, folderName(entry.path as string)),
      lastOpenedAt: typeof entry.lastOpenedAt === "number" ? entry.lastOpenedAt : Number.NaN,
    }));
}
