// The forks a provider tab offers: the providers' repository records in one
// form, the repository whose forks count, the fork already connected as a
// local remote, and the other forks.

import type { ForkEntry } from "../shared/backend/clients/remotes";
import type { GitRemote } from "../shared/repository";
import { remoteProviderAddress, type ProjectRepository } from "./remoteForm";

const same = (left: string, right: string) => left.toLowerCase() === right.toLowerCase();

/** Whether two remote URLs name one repository: equal provider pages, or equal texts when neither has one. */
export function sameRemoteUrl(left: string, right: string): boolean {
  const leftAddress = remoteProviderAddress(left);
  const rightAddress = remoteProviderAddress(right);
  if (leftAddress && rightAddress) return same(leftAddress.url, rightAddress.url);
  if (leftAddress || rightAddress) return false;
  return left.trim() !== "" && same(left.trim(), right.trim());
}

export interface ForkChoice {
  /** The repository whose forks are offered: the project's parent when the project is itself a listed fork. */
  root: string;
  connected: { fork: ForkEntry; remoteName: string } | null;
  candidates: ForkEntry[];
}

export function forkChoice(project: ProjectRepository, entries: readonly ForkEntry[], remotes: readonly GitRemote[]): ForkChoice {
  const listed = entries.find((entry) => same(entry.fullName, project.fullName));
  const root = listed?.isFork && listed.parentFullName ? listed.parentFullName : project.fullName;
  const forks = entries.filter((entry) => entry.isFork && entry.parentFullName !== null && same(entry.parentFullName, root));
  const remoteOf = (fork: ForkEntry) =>
    remotes.find((remote) =>
      [fork.cloneUrl, fork.sshUrl ?? ""].some((url) => url !== "" && (sameRemoteUrl(url, remote.fetchUrl) || sameRemoteUrl(url, remote.pushUrl))),
    );
  const connectedFork = forks.find((fork) => remoteOf(fork) !== undefined) ?? null;
  return {
    root,
    connected: connectedFork ? { fork: connectedFork, remoteName: remoteOf(connectedFork)?.name ?? "local" } : null,
    candidates: forks.filter((fork) => fork !== connectedFork),
  };
}

/** The candidates whose full name or description holds the trimmed search, ignoring case. */
export function filterForks(candidates: readonly ForkEntry[], search: string): ForkEntry[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...candidates];
  return candidates.filter((fork) => fork.fullName.toLowerCase().includes(needle) || fork.description.toLowerCase().includes(needle));
}

export const FORK_PAGE = 50;

/**
 * Whether GitHub may create a fork here: "personal" when the root belongs to someone else and
 * the account has no fork of it yet; "organization" when the root is the account's own and has
 * no forks; null otherwise.
 */
export function forkCreationCase(choice: ForkChoice, account: string | null): "personal" | "organization" | null {
  if (account === null || account === "" || choice.connected !== null) return null;
  const owner = choice.root.split("/").slice(0, -1).join("/");
  if (same(owner, account)) return choice.candidates.length === 0 ? "organization" : null;
  return choice.candidates.some((fork) => same(fork.owner, account)) ? null : "personal";
}

/** The owner and repository GitHub's fork request names: the root's first two segments. */
export function forkSource(root: string): { owner: string; repository: string } {
  const [owner = "", repository = ""] = root.split("/");
  return { owner, repository };
}
