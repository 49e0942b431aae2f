// The provider accounts: which GitHub, GitLab and Bitbucket account is
// connected, and the browser sign-in that connects one. Every answer is read
// here once; screens get the records below and never the raw answers.
//
// Stable exports for other areas:
// - `accountsClient.github.status()`: the connected `GitHubAccount` or null
//   (rejects with the backend's sentence); `accountsClient.github.brokerConfigured()`.
// - `accountsClient.gitlab.status()`: `GitLabAuthStatus` (configured, account,
//   canCreateProjects, error).
// - `accountsClient.bitbucket.status()`: `BitbucketAuthStatus` (configured,
//   credentialStored, authMethod, account, error); it never rejects in the backend.
// - `accountsClient.<provider>` also satisfies `SignInCommands` (begin, poll,
//   cancel, disconnect), which the connection panels drive.

import { BackendGateway } from "../gateway";
import { isRecord } from "../../repository";
import { field, recordOf, textOrNull } from "./read";

export interface GitHubAccount {
  id: number;
  login: string;
  name: string | null;
  avatarUrl: string | null;
}

export interface GitLabAccount {
  id: number;
  username: string;
  name: string | null;
  avatarUrl: string | null;
  commitEmail: string | null;
}

export interface BitbucketAccount {
  uuid: string;
  accountId: string;
  username: string | null;
  displayName: string;
  avatarUrl: string | null;
}

export interface GitLabAuthStatus {
  configured: boolean;
  account: GitLabAccount | null;
  /** False whenever `account` is null. */
  canCreateProjects: boolean;
  error: string | null;
}

export type BitbucketAuthMethod = "oauth" | "apiToken";

export interface BitbucketAuthStatus {
  configured: boolean;
  credentialStored: boolean;
  authMethod: BitbucketAuthMethod | null;
  account: BitbucketAccount | null;
  error: string | null;
}

/** A sign-in that the broker started: the page to open, its lifetime and the first wait, in seconds. */
export interface AuthBegin {
  verificationUri: string;
  expiresInSeconds: number;
  intervalSeconds: number;
}

/** One poll of a sign-in: still waiting (with the next wait), or done with the account. */
export type AuthPoll<Account> =
  | { status: "pending"; intervalSeconds: number | null }
  | { status: "authenticated"; user: Account; canCreateProjects: boolean };

/** The commands of one provider's sign-in, as the connection panels drive them. */
export interface SignInCommands<Account> {
  begin(flowId: string): Promise<AuthBegin>;
  poll(flowId: string): Promise<AuthPoll<Account>>;
  cancel(flowId: string): Promise<void>;
  disconnect(): Promise<void>;
}

/** The sentence for an answer that does not have the shape of its command. */
export const UNREADABLE_ACCOUNT_ANSWER = "Tarnwick no pudo leer la respuesta de la conexión con la cuenta.";

const unreadable = () => new Error(UNREADABLE_ACCOUNT_ANSWER);

const isWholeSeconds = (value: unknown): value is number =>
  typeof value === "number" && Number.isInteger(value) && value > 0;

/** A GitHub account record; null when there is none, or when it has no login to be named by. */
export function readGitHubAccount(value: unknown): GitHubAccount | null {
  if (!isRecord(value)) return null;
  const id = field(value, "id", "number");
  const login = field(value, "login", "string");
  return login === "" ? null : { id, login, name: textOrNull(value.name), avatarUrl: textOrNull(value.avatarUrl) };
}

/** A GitLab account record; null when there is none, or when it has no user name. */
export function readGitLabAccount(value: unknown): GitLabAccount | null {
  if (!isRecord(value)) return null;
  const id = field(value, "id", "number");
  const username = field(value, "username", "string");
  if (username === "") return null;
  return { id, username, name: textOrNull(value.name), avatarUrl: textOrNull(value.avatarUrl), commitEmail: textOrNull(value.commitEmail) };
}

/** A Bitbucket account record; null when there is none, or when it has no identifier or name. */
export function readBitbucketAccount(value: unknown): BitbucketAccount | null {
  if (!isRecord(value)) return null;
  const uuid = field(value, "uuid", "string");
  const accountId = field(value, "accountId", "string");
  const displayName = field(value, "displayName", "string");
  if (uuid === "" || displayName === "") return null;
  return { uuid, accountId: accountId || uuid, username: textOrNull(value.username), displayName, avatarUrl: textOrNull(value.avatarUrl) };
}

/** The identity Bitbucket suggests for commits: the account's name and its confirmed e-mail. */
export interface BitbucketCommitIdentity {
  account: string;
  name: string;
  email: string;
  avatarUrl: string | null;
}

/** The `bitbucket_current_commit_identity` answer; null when it is not a record. */
export function readBitbucketCommitIdentity(value: unknown): BitbucketCommitIdentity | null {
  if (!isRecord(value)) return null;
  return {
    account: field(value, "account", "string"),
    name: field(value, "name", "string"),
    email: field(value, "email", "string"),
    avatarUrl: textOrNull(value.avatarUrl),
  };
}

/** The GitHub status answer: null when nothing is stored, else the account it must carry. */
export function readGitHubStatus(value: unknown): GitHubAccount | null {
  if (value === null) return null;
  const account = readGitHubAccount(value);
  if (account === null) throw unreadable();
  return account;
}

export function readGitLabAuthStatus(value: unknown): GitLabAuthStatus {
  const record = recordOf(value);
  const configured = field(record, "configured", "boolean");
  const canCreateProjects = field(record, "canCreateProjects", "boolean");
  const account = readGitLabAccount(record.account);
  return { configured, account, canCreateProjects: account !== null && canCreateProjects, error: textOrNull(record.error) };
}

export function readBitbucketAuthStatus(value: unknown): BitbucketAuthStatus {
  const record = recordOf(value);
  const method = record.authMethod === "oauth" || record.authMethod === "apiToken" ? record.authMethod : null;
  return {
    configured: field(record, "configured", "boolean"),
    credentialStored: field(record, "credentialStored", "boolean"),
    authMethod: method,
    account: readBitbucketAccount(record.account),
    error: textOrNull(record.error),
  };
}

/**
 * The begin answer. Its lifetime and interval must be whole seconds above
 * zero: a sign-in without them could not be timed, so it is refused.
 */
export function readAuthBegin(value: unknown): AuthBegin {
  const record = recordOf(value);
  if (typeof record.verificationUri !== "string" || record.verificationUri === "") throw unreadable();
  if (!isWholeSeconds(record.expiresInSeconds) || !isWholeSeconds(record.intervalSeconds)) throw unreadable();
  return { verificationUri: record.verificationUri, expiresInSeconds: record.expiresInSeconds, intervalSeconds: record.intervalSeconds };
}

/**
 * A poll answer. A pending answer without a usable interval keeps the
 * previous one (null here); an "authenticated" answer must carry the account.
 */
export function readAuthPoll<Account>(value: unknown, readAccount: (value: unknown) => Account | null): AuthPoll<Account> {
  const record = recordOf(value);
  if (record.status === "pending") {
    const intervalSeconds = field(record, "intervalSeconds", "number");
    return { status: "pending", intervalSeconds: isWholeSeconds(intervalSeconds) ? intervalSeconds : null };
  }
  if (record.status === "authenticated") {
    const user = readAccount(record.user);
    if (user === null) throw unreadable();
    return { status: "authenticated", user, canCreateProjects: record.canCreateProjects === true };
  }
  throw unreadable();
}

const nothing = async (answer: Promise<unknown>): Promise<void> => {
  await answer;
};

export interface GitHubAccountsClient extends SignInCommands<GitHubAccount> {
  /** The connected account, or null when none is stored; rejects with the failed step's sentence. */
  status(): Promise<GitHubAccount | null>;
  /** Whether sign-in through the broker is possible. */
  brokerConfigured(): Promise<boolean>;
}

export interface GitLabAccountsClient extends SignInCommands<GitLabAccount> {
  status(): Promise<GitLabAuthStatus>;
}

export interface BitbucketAccountsClient extends SignInCommands<BitbucketAccount> {
  status(): Promise<BitbucketAuthStatus>;
}

export interface AccountsClient {
  github: GitHubAccountsClient;
  gitlab: GitLabAccountsClient;
  bitbucket: BitbucketAccountsClient;
}

export const accountsClient: AccountsClient = {
  github: {
    status: async () => readGitHubStatus(await BackendGateway.githubAuthStatus()),
    brokerConfigured: async () => (await BackendGateway.oauthBrokerConfigured()) === true,
    begin: async (flowId) => readAuthBegin(await BackendGateway.githubAuthBegin(flowId)),
    poll: async (flowId) => readAuthPoll(await BackendGateway.githubAuthPoll(flowId), readGitHubAccount),
    cancel: (flowId) => nothing(BackendGateway.githubAuthCancel(flowId)),
    disconnect: () => nothing(BackendGateway.githubDisconnect()),
  },
  gitlab: {
    status: async () => readGitLabAuthStatus(await BackendGateway.gitlabAuthStatus()),
    begin: async (flowId) => readAuthBegin(await BackendGateway.gitlabAuthBegin(flowId)),
    poll: async (flowId) => readAuthPoll(await BackendGateway.gitlabAuthPoll(flowId), readGitLabAccount),
    cancel: (flowId) => nothing(BackendGateway.gitlabAuthCancel(flowId)),
    disconnect: () => nothing(BackendGateway.gitlabAuthDisconnect()),
  },
  bitbucket: {
    status: async () => readBitbucketAuthStatus(await BackendGateway.bitbucketAuthStatus()),
    begin: async (flowId) => readAuthBegin(await BackendGateway.bitbucketAuthBegin(flowId)),
    poll: async (flowId) => readAuthPoll(await BackendGateway.bitbucketAuthPoll(flowId), readBitbucketAccount),
    cancel: (flowId) => nothing(BackendGateway.bitbucketAuthCancel(flowId)),
    disconnect: () => nothing(BackendGateway.bitbucketAuthDisconnect()),
  },
};
