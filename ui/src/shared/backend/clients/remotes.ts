// The remote definitions of a repository: reading them and adding, editing
// and removing one.

import { readRemotes, type GitRemote } from "../../repository";
import { errorMessage } from "../errors";
import { BackendGateway } from "../gateway";
import { githubClient, readRepositoryEntry, type GitHubRepository } from "./github";
import { recordOf, recordsOf, textOf } from "./read";

export interface RemoteUpdate {
  oldName: string;
  newName: string;
  /** Null leaves the fetch URL as it is. */
  fetchUrl: string | null;
  /** Null leaves the push URL as it is; an empty text makes it follow the fetch URL. */
  pushUrl: string | null;
}

export type RemoteProvider = "GitHub" | "GitLab" | "Bitbucket";

/** The account name of a provider's sign-in, or null when none is connected; a failed check rejects. */
async function providerAccount(provider: RemoteProvider): Promise<string | null> {
  if (provider === "GitHub") {
    const status = await BackendGateway.githubAuthStatus();
    return status === null || status === undefined ? null : textOf(recordOf(status).login);
  }
  const status = recordOf(provider === "GitLab" ? await BackendGateway.gitlabAuthStatus() : await BackendGateway.bitbucketAuthStatus());
  if (typeof status.error === "string" && status.error !== "") throw new Error(status.error);
  if (status.account === null || status.account === undefined) return null;
  const account = recordOf(status.account);
  return textOf(account.username) || textOf(account.displayName);
}

/** A provider's repository record in the one form the add dialog reads. */
export interface ForkEntry {
  id: string;
  fullName: string;
  description: string;
  cloneUrl: string;
  sshUrl: string | null;
  avatarUrl: string | null;
  owner: string;
  isPrivate: boolean;
  isFork: boolean;
  parentFullName: string | null;
}

const text = (value: unknown): string => textOf(value);
const textOrNull = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

/** A GitHub repository in the common form. */
export function githubForkEntry(repository: GitHubRepository): ForkEntry {
  return {
    id: String(repository.id),
    fullName: repository.fullName,
    description: repository.description ?? "",
    cloneUrl: repository.cloneUrl,
    sshUrl: repository.sshUrl || null,
    avatarUrl: repository.owner.avatarUrl || null,
    owner: repository.owner.login,
    isPrivate: repository.private,
    isFork: repository.fork || repository.parent !== null,
    parentFullName: repository.parent?.fullName || null,
  };
}

/** One provider's repository record in the common form; null when it has no name or clone URL. */
export function forkEntryOf(provider: RemoteProvider, value: unknown): ForkEntry | null {
  if (provider === "GitHub") {
    const repository = readRepositoryEntry(value);
    return repository && githubForkEntry(repository);
  }
  const item = recordOf(value);
  let entry: ForkEntry;
  if (provider === "GitLab") {
    const parent = textOrNull(recordOf(item.forkedFromProject).pathWithNamespace);
    entry = {
      id: String(item.id ?? item.pathWithNamespace ?? ""),
      fullName: text(item.pathWithNamespace),
      description: text(item.description),
      cloneUrl: text(item.httpUrlToRepo),
      sshUrl: textOrNull(item.sshUrlToRepo),
      avatarUrl: null,
      owner: text(recordOf(item.namespace).fullPath),
      isPrivate: item.visibility === "private",
      isFork: parent !== null,
      parentFullName: parent,
    };
  } else {
    const parent = textOrNull(item.parentFullName);
    entry = {
      id: String(item.uuid ?? item.id ?? item.fullName ?? ""),
      fullName: text(item.fullName),
      description: text(item.description),
      cloneUrl: text(item.cloneUrl),
      sshUrl: null,
      avatarUrl: textOrNull(item.avatarUrl),
      owner: text(item.workspace),
      isPrivate: item.isPrivate === true,
      isFork: parent !== null,
      parentFullName: parent,
    };
  }
  return entry.fullName === "" || entry.cloneUrl === "" ? null : entry;
}

export interface ProviderRepositories {
  /** Null when no account is connected. */
  account: string | null;
  entries: ForkEntry[];
  /** The GitHub account's organisations (empty elsewhere). */
  organizations: string[];
  /** Why the organisations could not be read, if they could not. */
  organizationsError: string | null;
}

/** The signed-in account and its repositories on a provider (on GitHub also its organisations). */
async function providerRepositories(provider: RemoteProvider): Promise<ProviderRepositories> {
  const account = await providerAccount(provider);
  if (account === null) return { account, entries: [], organizations: [], organizationsError: null };
  const readEntries = (answer: unknown) =>
    recordsOf(answer)
      .map((item) => forkEntryOf(provider, item))
      .filter((entry): entry is ForkEntry => entry !== null);
  if (provider !== "GitHub") {
    const answer = provider === "GitLab" ? await BackendGateway.gitlabListProjects() : await BackendGateway.bitbucketListRepositories();
    return { account, entries: readEntries(answer), organizations: [], organizationsError: null };
  }
  const [repositories, organizations] = await Promise.allSettled([githubClient.repositories(), githubClient.organizations()]);
  if (repositories.status === "rejected") throw repositories.reason;
  return {
    account,
    entries: repositories.value.map(githubForkEntry),
    organizations: organizations.status === "fulfilled" ? organizations.value.map((organization) => organization.login).filter((login) => login !== "") : [],
    organizationsError: organizations.status === "rejected" ? errorMessage(organizations.reason) : null,
  };
}

/** Asks GitHub for a fork of `owner/repository` (in `organization` when given); answers the fork. */
async function forkOnGitHub(owner: string, repository: string, organization: string | null): Promise<ForkEntry> {
  return githubForkEntry(await githubClient.fork(owner, repository, organization));
}

export const remoteClient = {
  forkOnGitHub,
  providerRepositories,
  providerAccount,
  list: async (repoPath: string): Promise<GitRemote[]> => readRemotes(await BackendGateway.listRemotes(repoPath)),
  add: async (repoPath: string, name: string, url: string, pushUrl: string | null): Promise<void> =>
    void (await BackendGateway.addRemote(repoPath, name, url, pushUrl)),
  /** Answers the backend's sentence about the change. */
  update: async (repoPath: string, change: RemoteUpdate): Promise<string> =>
    textOf(await BackendGateway.updateRemote(repoPath, change.oldName, change.newName, change.fetchUrl, change.pushUrl)),
  remove: async (repoPath: string, name: string): Promise<void> => void (await BackendGateway.deleteRemote(repoPath, name)),
};
