import type { RepositoryStatus } from "../repository";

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
