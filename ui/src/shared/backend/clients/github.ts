// GitHub's repositories, pull requests, comments, check runs and the catalogues
// of its creation form, as the interface reads them. The account's status and
// its sign-in commands live with the other accounts (accounts.ts).

import { BackendGateway } from "../gateway";
import { countOrNull, field, textOrNull } from "./read";

/** The sentence for an answer that does not have the shape the screens need. */
export const UNREADABLE_GITHUB_ANSWER = "GitHub devolvió una respuesta que Tarnwick no pudo leer.";

/** The sentence for a fork answer without the fork's name or clone address. */
export const FORK_NOT_ANSWERED = "GitHub no devolvió el fork creado.";

export interface GitHubBranchRef {
  ref: string;
  sha: string;
}

export interface GitHubPullRequest {
  number: number;
  title: string;
  body: string | null;
  state: string;
  draft: boolean;
  mergedAt: string | null;
  htmlUrl: string;
  createdAt: string;
  updatedAt: string;
  comments: number;
  reviewComments: number;
  user: { login: string };
  head: GitHubBranchRef;
  base: GitHubBranchRef;
}

export type PullRequestState = "open" | "closed" | "all";

export type CommentKind = "review" | "conversation";

/** A review or conversation comment of a pull request. */
export interface PullRequestComment {
  id: number;
  author: string;
  body: string;
  createdAt: string;
  htmlUrl: string;
  kind: CommentKind;
  path: string | null;
  line: number | null;
}

export interface GitHubCheckRun {
  id: number;
  name: string;
  status: string;
  conclusion: string | null;
  htmlUrl: string | null;
  startedAt: string | null;
  completedAt: string | null;
}

/** A repository of the account: created, forked or listed. */
export interface GitHubRepository {
  id: number;
  name: string;
  fullName: string;
  description: string | null;
  private: boolean;
  fork: boolean;
  parent: { fullName: string } | null;
  htmlUrl: string;
  cloneUrl: string;
  sshUrl: string;
  updatedAt: string;
  owner: { login: string; avatarUrl: string | null };
}

export interface GitHubOrganization {
  login: string;
  avatarUrl: string | null;
}

export interface GitHubLicense {
  key: string;
  name: string;
}

export interface GitHubCreationOptions {
  gitignoreTemplates: string[];
  licenses: GitHubLicense[];
}

export interface NewPullRequest {
  owner: string;
  repository: string;
  headBranch: string;
  baseBranch: string;
  title: string;
  body: string;
  draft: boolean;
}

export interface NewGitHubRepository {
  name: string;
  description: string;
  isPrivate: boolean;
  initializeReadme: boolean;
  gitignoreTemplate: string | null;
  licenseTemplate: string | null;
}

class Unreadable extends Error {
  constructor() {
    super(UNREADABLE_GITHUB_ANSWER);
  }
}

const text = (value: unknown): string => {
  if (typeof value !== "string") throw new Unreadable();
  return value;
};

const count = (value: unknown): number => {
  const number = countOrNull(value);
  if (number === null) throw new Unreadable();
  return number;
};

const object = (value: unknown): Record<string, unknown> => {
  if (typeof value !== "object" || value === null || Array.isArray(value)) throw new Unreadable();
  return value as Record<string, unknown>;
};

const list = (value: unknown): unknown[] => {
  if (!Array.isArray(value)) throw new Unreadable();
  return value;
};

const readRef = (value: unknown): GitHubBranchRef => {
  const record = object(value);
  return { ref: text(record.ref), sha: text(record.sha) };
};

export function readPullRequest(value: unknown): GitHubPullRequest {
  const record = object(value);
  return {
    number: count(record.number),
    title: text(record.title),
    body: textOrNull(record.body),
    state: text(record.state),
    draft: field(record, "draft", "boolean"),
    mergedAt: textOrNull(record.mergedAt),
    htmlUrl: text(record.htmlUrl),
    createdAt: text(record.createdAt),
    updatedAt: text(record.updatedAt),
    comments: field(record, "comments", "number"),
    reviewComments: field(record, "reviewComments", "number"),
    user: { login: text(object(record.user).login) },
    head: readRef(record.head),
    base: readRef(record.base),
  };
}

export const readPullRequests = (value: unknown): GitHubPullRequest[] => list(value).map(readPullRequest);

export function readComments(value: unknown): PullRequestComment[] {
  return list(value).map((item) => {
    const record = object(item);
    return {
      id: count(record.id),
      author: text(record.author),
      body: field(record, "body", "string"),
      createdAt: text(record.createdAt),
      htmlUrl: text(record.htmlUrl),
      kind: field(record, "kind", "string") === "review" ? "review" : "conversation",
      path: textOrNull(record.path),
      line: countOrNull(record.line),
    };
  });
}

export function readCheckRuns(value: unknown): GitHubCheckRun[] {
  return list(value).map((item) => {
    const record = object(item);
    return {
      id: count(record.id),
      name: text(record.name),
      status: text(record.status),
      conclusion: textOrNull(record.conclusion),
      htmlUrl: textOrNull(record.htmlUrl),
      startedAt: textOrNull(record.startedAt),
      completedAt: textOrNull(record.completedAt),
    };
  });
}

/** Reads one text field of a record. */
type TextField = (record: Record<string, unknown>, name: string) => string;

/** A repository record; `detail` reads the texts a screen can do without (its name, page, SSH address, date and owner's login). */
function repositoryWith(value: unknown, detail: TextField): GitHubRepository {
  const record = object(value);
  const owner = object(record.owner);
  const parent = record.parent === null || record.parent === undefined ? null : { fullName: text(object(record.parent).fullName) };
  return {
    id: count(record.id),
    name: detail(record, "name"),
    fullName: text(record.fullName),
    description: textOrNull(record.description),
    private: field(record, "private", "boolean"),
    fork: field(record, "fork", "boolean"),
    parent,
    htmlUrl: detail(record, "htmlUrl"),
    cloneUrl: text(record.cloneUrl),
    sshUrl: detail(record, "sshUrl"),
    updatedAt: detail(record, "updatedAt"),
    owner: { login: detail(owner, "login"), avatarUrl: textOrNull(owner.avatarUrl) },
  };
}

/** A repository the account created: every field must read. */
export const readGitHubRepository = (value: unknown): GitHubRepository => repositoryWith(value, (record, name) => text(record[name]));

/**
 * A repository of a listing or a fork answer, or null when it has no full name or clone address
 * to be shown and cloned by; the texts a screen can do without read as empty in the built application.
 */
export function readRepositoryEntry(value: unknown): GitHubRepository | null {
  try {
    const repository = repositoryWith(value, (record, name) => field(record, name, "string"));
    return repository.fullName !== "" && repository.cloneUrl !== "" ? repository : null;
  } catch (failure) {
    if (failure instanceof Unreadable) return null;
    throw failure;
  }
}

/** The account's repositories: the answer must be a list; entries that do not read are left out. */
export const readGitHubRepositories = (value: unknown): GitHubRepository[] =>
  list(value)
    .map(readRepositoryEntry)
    .filter((repository): repository is GitHubRepository => repository !== null);

export function readOrganizations(value: unknown): GitHubOrganization[] {
  return list(value).map((item) => {
    const record = object(item);
    return { login: text(record.login), avatarUrl: textOrNull(record.avatarUrl) };
  });
}

export function readCreationOptions(value: unknown): GitHubCreationOptions {
  const record = object(value);
  const licenses = list(record.licenses).map((item) => {
    const license = object(item);
    return { key: text(license.key), name: text(license.name) };
  });
  return { gitignoreTemplates: list(record.gitignoreTemplates).map(text), licenses };
}

export const readBranchNames = (value: unknown): string[] => list(value).map(text);

export function readDefaultBranch(value: unknown): string {
  return text(object(value).defaultBranch);
}

export const githubClient = {
  /** The repository's default branch. */
  defaultBranch: async (owner: string, repository: string): Promise<string> =>
    readDefaultBranch(await BackendGateway.githubGetRepository(owner, repository)),
  branches: async (owner: string, repository: string): Promise<string[]> => readBranchNames(await BackendGateway.githubListBranches(owner, repository)),
  pullRequests: async (owner: string, repository: string, state: PullRequestState): Promise<GitHubPullRequest[]> =>
    readPullRequests(await BackendGateway.githubListPullRequests(owner, repository, state)),
  pullRequest: async (owner: string, repository: string, pullNumber: number): Promise<GitHubPullRequest> =>
    readPullRequest(await BackendGateway.githubGetPullRequest(owner, repository, pullNumber)),
  conversationComments: async (owner: string, repository: string, pullNumber: number): Promise<PullRequestComment[]> =>
    readComments(await BackendGateway.githubListIssueComments(owner, repository, pullNumber)),
  reviewComments: async (owner: string, repository: string, pullNumber: number): Promise<PullRequestComment[]> =>
    readComments(await BackendGateway.githubListReviewComments(owner, repository, pullNumber)),
  checkRuns: async (owner: string, repository: string, commitSha: string): Promise<GitHubCheckRun[]> =>
    readCheckRuns(await BackendGateway.githubListCheckRuns(owner, repository, commitSha)),
  createPullRequest: async (request: NewPullRequest): Promise<GitHubPullRequest> =>
    readPullRequest(
      await BackendGateway.githubCreatePullRequest(
        request.owner,
        request.repository,
        request.headBranch,
        request.baseBranch,
        request.title,
        request.body,
        request.draft,
      ),
    ),
  creationOptions: async (): Promise<GitHubCreationOptions> => readCreationOptions(await BackendGateway.githubListRepositoryCreationOptions()),
  createRepository: async (request: NewGitHubRepository): Promise<GitHubRepository> =>
    readGitHubRepository(
      await BackendGateway.githubCreateRepository(
        request.name,
        request.description,
        request.isPrivate,
        request.initializeReadme,
        request.gitignoreTemplate,
        request.licenseTemplate,
      ),
    ),
  repositories: async (): Promise<GitHubRepository[]> => readGitHubRepositories(await BackendGateway.githubListRepositories()),
  organizations: async (): Promise<GitHubOrganization[]> => readOrganizations(await BackendGateway.githubListOrganizations()),
  /** Forks into the account, or into `organization` when one is given. */
  fork: async (owner: string, repository: string, organization: string | null): Promise<GitHubRepository> => {
    const fork = readRepositoryEntry(await BackendGateway.githubForkRepository(owner, repository, organization));
    if (fork === null) throw new Error(FORK_NOT_ANSWERED);
    return fork;
  },
};

export type GitHubClient = typeof githubClient;
