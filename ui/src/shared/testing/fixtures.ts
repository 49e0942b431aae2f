import type { HistoryEntry, RepositoryStatus } from "../repository";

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
    files: [],
    ...change,
  };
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
