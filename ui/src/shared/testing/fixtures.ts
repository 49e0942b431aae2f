import type { GitWorktree } from "../backend/clients/worktrees";
import type { GitBranch, HistoryEntry, RepositoryStatus } from "../repository";

/** A clean repository's status on "main", with the given changes to it. */
export function repositoryStatus(change: Partial<RepositoryStatus> = {}): RepositoryStatus {
  return {
    name: "repo",
    root: "/repo",
    branch: "main",
    ahead: 0,
    behind: 0,
    clean: true,
    mergeInProgress: false,
    rebaseInProgress: false,
    cherryPickInProgress: false,
    revertInProgress: false,
    pickInterrupted: false,
    pickAbortInterrupted: false,
    upstream: null,
    upstreamGone: false,
    files: [],
    ...change,
  };
}

/** A local branch as `list_branches` answers it: no upstream unless the changes give one. */
export function branchRecord(name: string, change: Partial<GitBranch> = {}): GitBranch {
  return { name, current: false, upstream: null, ahead: 0, behind: 0, upstreamGone: false, ...change };
}

/** A commit of a history list by Ana, touching a.txt, with the given changes to it. */
export function historyEntry(hash: string, parents: string[], extra: Partial<HistoryEntry> = {}): HistoryEntry {
  return {
    hash,
    shortHash: hash.slice(0, 7),
    parents,
    subject: `Commit ${hash}`,
    refs: [],
    authorName: "Ana",
    authorEmail: "ana@example.com",
    authoredAt: "2026-03-03T10:00:00+00:00",
    changedFiles: ["a.txt"],
    ...extra,
  };
}

/** A commit with nothing but its hash and parents (no subject, author, date or files), with the given changes to it. */
export function blankHistoryEntry(hash: string, parents: string[] = [], extra: Partial<HistoryEntry> = {}): HistoryEntry {
  return historyEntry(hash, parents, { subject: "", authorName: "", authorEmail: "", authoredAt: "", changedFiles: [], ...extra });
}

/**
 * A GitHub repository "owner/name" as the listing, fork and creation commands answer it: public,
 * no fork, cloned over HTTPS or SSH from github.com, with the given changes to it.
 */
export function githubRepositoryAnswer(fullName: string, change: Record<string, unknown> = {}): Record<string, unknown> {
  const [owner, name] = fullName.split("/");
  return {
    id: 1,
    name,
    fullName,
    description: null,
    private: false,
    fork: false,
    parent: null,
    htmlUrl: `https://github.com/${fullName}`,
    cloneUrl: `https://github.com/${fullName}.git`,
    sshUrl: `git@github.com:${fullName}.git`,
    updatedAt: "2026-01-01T00:00:00Z",
    owner: { login: owner, avatarUrl: null },
    ...change,
  };
}

/** A linked worktree as `list_worktrees` answers it: no branch, not locked, not the main one. */
export function worktreeRecord(path: string, change: Partial<GitWorktree> = {}): GitWorktree {
  return {
    path,
    head: "0123456789abcdef",
    shortHead: "0123456",
    branch: null,
    detached: false,
    bare: false,
    locked: false,
    prunable: false,
    lockReason: null,
    prunableReason: null,
    isMain: false,
    ...change,
  };
}
