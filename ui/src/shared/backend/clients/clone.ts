// Cloning a repository into a new folder, with Git's own credentials or with
// the signed-in GitLab or Bitbucket account; the answer is the new root.

import { resolveDesktopDirectory } from "../../bridge";
import { BackendGateway } from "../gateway";
import type { CloneOptions } from "../types";
import { githubClient, readGitHubRepositories, type GitHubRepository } from "./github";
import { field, optionalField, recordOf, recordsOf } from "./read";

/** Whose credentials Git clones with: its own, or the stored GitLab or Bitbucket sign-in. */
export type CloneCredentials = "git" | "gitlab" | "bitbucket";

/** The repository root of a clone answer; rejects anything else. */
export function readCloneRoot(value: unknown): string {
  if (typeof value !== "string" || value.trim() === "") throw new Error("No se pudo leer la carpeta del repositorio clonado.");
  return value;
}

export const cloneClient = {
  clone: async (
    url: string,
    destination: string,
    repositoryName: string,
    options: CloneOptions,
    credentials: CloneCredentials = "git",
  ): Promise<string> => {
    const run =
      credentials === "gitlab"
        ? BackendGateway.gitlabCloneRepository
        : credentials === "bitbucket"
          ? BackendGateway.bitbucketCloneRepository
          : BackendGateway.cloneRepository;
    return readCloneRoot(await run(url, destination, repositoryName, { shallow: options.shallow, sparse: options.sparse }));
  },
  /** The user's Desktop folder, where a clone lands unless another folder is chosen. */
  desktopFolder: (): Promise<string> => resolveDesktopDirectory(),
};

/** A repository or project a connected account can clone. */
export interface CloneEntry {
  id: string;
  name: string;
  /** "owner/name", the GitLab path with its namespace, or the Bitbucket full name. */
  fullName: string;
  description: string;
  /** The owner, namespace or workspace the entry is grouped under. */
  group: string;
  cloneUrl: string;
  private: boolean;
  /** GitLab's "internal" visibility. */
  internal: boolean;
  avatarUrl: string | null;
  /** Further texts the search looks in (the GitLab name, the Bitbucket name). */
  searchText: string[];
}

/** A provider account as the clone dialog shows it. */
export interface CloneAccountLoad {
  /** GitLab: the OAuth client is configured; Bitbucket: a credential is stored; GitHub: always true. */
  configured: boolean;
  /** "@login", "@username" or a display name; null without an account. */
  account: string | null;
  avatarUrl: string | null;
  entries: CloneEntry[];
  error: string | null;
}

/** A nullable text field; an empty text reads as none too. */
const filledText = (record: Record<string, unknown>, name: string): string | null => optionalField(record, name, "string") || null;

/** A GitHub repository as the clone dialog lists it. */
export const githubCloneEntry = (repository: GitHubRepository): CloneEntry => ({
  id: String(repository.id),
  name: repository.name,
  fullName: repository.fullName,
  description: repository.description ?? "",
  group: repository.owner.login || (repository.fullName.split("/")[0] ?? ""),
  cloneUrl: repository.cloneUrl,
  private: repository.private,
  internal: false,
  avatarUrl: repository.owner.avatarUrl || null,
  searchText: [],
});

/** The GitHub repositories of `github_list_repositories` that have a name to show. */
const githubCloneEntries = (repositories: readonly GitHubRepository[]): CloneEntry[] =>
  repositories.filter((repository) => repository.name !== "").map(githubCloneEntry);

/** The GitHub repositories of `github_list_repositories`, read by the GitHub client's reader. */
export const readGithubEntries = (value: unknown): CloneEntry[] => githubCloneEntries(readGitHubRepositories(value));

/** The GitLab projects of `gitlab_list_projects`; a project without a name or clone URL is left out. */
export function readGitlabEntries(value: unknown): CloneEntry[] {
  return recordsOf(value)
    .map((item) => {
      const path = field(item, "pathWithNamespace", "string");
      const namespace = field(recordOf(item.namespace), "fullPath", "string") || path.split("/").slice(0, -1).join("/");
      const name = field(item, "name", "string");
      return {
        id: String(field(item, "id", "number")),
        name,
        fullName: path,
        description: optionalField(item, "description", "string") ?? "",
        group: namespace,
        cloneUrl: field(item, "httpUrlToRepo", "string"),
        private: field(item, "visibility", "string") === "private",
        internal: item.visibility === "internal",
        avatarUrl: null,
        searchText: [name],
      };
    })
    .filter((entry) => entry.name !== "" && entry.cloneUrl !== "");
}

/** The Bitbucket repositories of `bitbucket_list_repositories`; one without a name or clone URL is left out. */
export function readBitbucketEntries(value: unknown): CloneEntry[] {
  return recordsOf(value)
    .map((item) => {
      const fullName = field(item, "fullName", "string");
      const name = field(item, "name", "string");
      return {
        id: field(item, "uuid", "string") || fullName,
        name,
        fullName,
        description: optionalField(item, "description", "string") ?? "",
        group: field(item, "workspace", "string"),
        cloneUrl: field(item, "cloneUrl", "string"),
        private: field(item, "isPrivate", "boolean"),
        internal: false,
        avatarUrl: filledText(item, "avatarUrl"),
        searchText: [name],
      };
    })
    .filter((entry) => entry.name !== "" && entry.cloneUrl !== "");
}

const EMPTY_LOAD: CloneAccountLoad = { configured: true, account: null, avatarUrl: null, entries: [], error: null };

/** What each provider's source of the clone dialog reads: the account, then (when connected) its list. */
export const cloneSourceClient = {
  github: async (): Promise<CloneAccountLoad> => {
    const status = await BackendGateway.githubAuthStatus();
    if (status === null || typeof status !== "object") return EMPTY_LOAD;
    const account = recordOf(status);
    const entries = githubCloneEntries(await githubClient.repositories());
    return { ...EMPTY_LOAD, account: `@${field(account, "login", "string")}`, avatarUrl: filledText(account, "avatarUrl"), entries };
  },
  gitlab: async (): Promise<CloneAccountLoad> => {
    const status = recordOf(await BackendGateway.gitlabAuthStatus());
    const configured = field(status, "configured", "boolean");
    const error = filledText(status, "error");
    if (status.account === null || typeof status.account !== "object") return { ...EMPTY_LOAD, configured, error };
    const account = recordOf(status.account);
    const load = { ...EMPTY_LOAD, configured, error, account: `@${field(account, "username", "string")}`, avatarUrl: filledText(account, "avatarUrl") };
    return error ? load : { ...load, entries: readGitlabEntries(await BackendGateway.gitlabListProjects()) };
  },
  bitbucket: async (): Promise<CloneAccountLoad> => {
    const status = recordOf(await BackendGateway.bitbucketAuthStatus());
    const configured = field(status, "credentialStored", "boolean");
    const error = filledText(status, "error");
    if (status.account === null || typeof status.account !== "object") return { ...EMPTY_LOAD, configured, error };
    const account = recordOf(status.account);
    const username = filledText(account, "username");
    const label = username !== null ? `@${username}` : field(account, "displayName", "string");
    const load = { ...EMPTY_LOAD, configured, error, account: label, avatarUrl: filledText(account, "avatarUrl") };
    return error ? load : { ...load, entries: readBitbucketEntries(await BackendGateway.bitbucketListRepositories()) };
  },
};
