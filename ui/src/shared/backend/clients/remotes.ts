// The remote definitions of a repository: reading them and adding, editing
// and removing one.

import { isRecord, readRemotes, type GitRemote } from "../../repository";
import { errorMessage } from "../errors";
import { BackendGateway } from "../gateway";
import { githubClient, readRepositoryEntry, type GitHubRepository } from "./github";
import { field, optionalField, recordOf, recordsOf, textOf } from "./read";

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
    return status === null || status === undefined ? null : field(recordOf(status), "login", "string");
  }
  const status = recordOf(provider === "GitLab" ? await BackendGateway.gitlabAuthStatus() : await BackendGateway.bitbucketAuthStatus());
  const error = filledText(status, "error");
  if (error !== null) throw new Error(error);
  if (status.account === null || status.account === undefined) return null;
  const account = recordOf(status.account);
  if (provider === "GitLab") return field(account, "username", "string");
  return filledText(account, "username") ?? field(account, "displayName", "string");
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

/** A nullable text field; an empty text reads as none too. */
const filledText = (record: Record<string, unknown>, name: string): string | null => optionalField(record, name, "string") || null;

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
    const parent = isRecord(item.forkedFromProject) ? filledText(item.forkedFromProject, "pathWithNamespace") : null;
    entry = {
      id: String(field(item, "id", "number")),
      fullName: field(item, "pathWithNamespace", "string"),
      description: optionalField(item, "description", "string") ?? "",
      cloneUrl: field(item, "httpUrlToRepo", "string"),
      sshUrl: filledText(item, "sshUrlToRepo"),
      avatarUrl: null,
      owner: field(recordOf(item.namespace), "fullPath", "string"),
      isPrivate: field(item, "visibility", "string") === "private",
      isFork: parent !== null,
      parentFullName: parent,
    };
  } else {
    const parent = filledText(item, "parentFullName");
    entry = {
      id: field(item, "uuid", "string"),
      fullName: field(item, "fullName", "string"),
      description: optionalField(item, "description", "string") ?? "",
      cloneUrl: field(item, "cloneUrl", "string"),
      sshUrl: null,
      avatarUrl: filledText(item, "avatarUrl"),
      owner: field(item, "workspace", "string"),
      isPrivate: field(item, "isPrivate", "boolean"),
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
