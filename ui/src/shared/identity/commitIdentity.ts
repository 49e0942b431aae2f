// Which name and e-mail sign a commit: the connected account of the
// repository's provider when it offers both, else Git's global identity.
// Used by the commit box and by the identity settings.

import { BackendGateway } from "../backend";
import { readBitbucketAuthStatus, readBitbucketCommitIdentity, readGitHubStatus, readGitLabAuthStatus } from "../backend/clients/accounts";
import { field } from "../backend/clients/read";
import { BITBUCKET_HOST, GITHUB_HOST, GITLAB_HOST } from "../links/hosts";
import { isRecord, type GitBranch, type GitRemote } from "../repository";

export type CommitProvider = "github" | "gitlab" | "bitbucket";

export interface ProviderCommitIdentity {
  provider: CommitProvider;
  account: string;
  name: string;
  email: string | null;
  avatarUrl: string | null;
}

/** The global identity as `get_global_commit_identity` answers it. */
export interface GlobalCommitIdentity {
  name: string | null;
  email: string | null;
  source: string;
}

export interface ResolvedCommitIdentity {
  name: string;
  email: string;
  /** "provider:{provider}" or the global identity's source. */
  source: string;
  avatarUrl: string | null;
}

/** GitHub's no-reply commit domain. */
export const GITHUB_NOREPLY_DOMAIN = "users.noreply.github.com";

const PROVIDER_HOSTS: readonly [CommitProvider, string][] = [
  ["github", GITHUB_HOST],
  ["gitlab", GITLAB_HOST],
  ["bitbucket", BITBUCKET_HOST],
];

type Calls = Pick<
  BackendGateway,
  "githubAuthStatus" | "gitlabAuthStatus" | "bitbucketAuthStatus" | "bitbucketCurrentCommitIdentity" | "getGlobalCommitIdentity"
>;

function record(value: unknown): Record<string, unknown> | null {
  return isRecord(value) ? value : null;
}

function text(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

function orNull(value: string): string | null {
  return value === "" ? null : value;
}

export function isCompleteIdentity(identity: { name?: string | null; email?: string | null } | null | undefined): boolean {
  return !!identity && text(identity.name) !== "" && text(identity.email) !== "";
}

/** The global identity answer: its source is always sent, its name and e-mail may be null. */
export function readGlobalIdentity(value: unknown): GlobalCommitIdentity {
  const data = record(value) ?? {};
  return { name: orNull(text(data.name)), email: orNull(text(data.email)), source: field(data, "source", "string").trim() || "missing" };
}

/** Whether a URL names the host as a whole host (after the start, "@" or "/"; before ":", "/", "?", "#" or the end). */
export function urlNamesHost(url: string, host: string): boolean {
  const lower = url.toLowerCase();
  let from = 0;
  for (;;) {
    const at = lower.indexOf(host, from);
    if (at < 0) return false;
    const before = at === 0 ? "" : lower[at - 1];
    const after = lower[at + host.length] ?? "";
    if ((at === 0 || before === "@" || before === "/") && (after === "" || ":/?#".includes(after))) return true;
    from = at + 1;
  }
}

export function providerOfUrl(url: string): CommitProvider | null {
  for (const [provider, host] of PROVIDER_HOSTS) {
    if (urlNamesHost(url, host)) return provider;
  }
  return null;
}

/** The provider of the current branch's remote: its upstream's remote, else "origin", else the first. */
export function repositoryCommitProvider(branches: readonly GitBranch[], remotes: readonly GitRemote[]): CommitProvider | null {
  const current = branches.find((branch) => branch.current);
  const upstreamRemote = current?.upstream ? current.upstream.split("/")[0] : null;
  const remote =
    (upstreamRemote ? remotes.find((candidate) => candidate.name === upstreamRemote) : undefined) ??
    remotes.find((candidate) => candidate.name === "origin") ??
    remotes[0];
  if (!remote) return null;
  return providerOfUrl(remote.pushUrl || remote.fetchUrl);
}

/** The identity a provider's connected account offers; null when no account is connected. */
export async function providerCommitIdentity(provider: CommitProvider, calls: Calls = BackendGateway): Promise<ProviderCommitIdentity | null> {
  if (provider === "github") {
    const account = readGitHubStatus(await calls.githubAuthStatus());
    if (!account) return null;
    const login = text(account.login);
    return {
      provider,
      account: login,
      name: text(account.name) || login,
      email: `${account.id}+${login}@${GITHUB_NOREPLY_DOMAIN}`,
      avatarUrl: orNull(text(account.avatarUrl)),
    };
  }
  if (provider === "gitlab") {
    const account = readGitLabAuthStatus(await calls.gitlabAuthStatus()).account;
    if (!account) return null;
    const username = text(account.username);
    return {
      provider,
      account: username,
      name: text(account.name) || username,
      email: orNull(text(account.commitEmail)),
      avatarUrl: orNull(text(account.avatarUrl)),
    };
  }
  const account = readBitbucketAuthStatus(await calls.bitbucketAuthStatus()).account;
  if (!account) return null;
  // Without a suggestion (no confirmed e-mail, no permission) the account alone names the author.
  const suggestion = readBitbucketCommitIdentity(await calls.bitbucketCurrentCommitIdentity().catch(() => null));
  return {
    provider,
    account: text(suggestion?.account) || text(account.username) || text(account.accountId),
    name: text(suggestion?.name) || text(account.displayName),
    email: orNull(text(suggestion?.email)),
    avatarUrl: orNull(text(suggestion?.avatarUrl)) ?? orNull(text(account.avatarUrl)),
  };
}

/**
 * The identity for a commit: the provider's when complete, else the global
 * one. Rejects only when the global identity cannot be read; a blank result
 * is the caller's to refuse.
 */
export async function resolveCommitIdentity(provider: CommitProvider | null, calls: Calls = BackendGateway): Promise<ResolvedCommitIdentity> {
  if (provider) {
    try {
      const identity = await providerCommitIdentity(provider, calls);
      if (identity && isCompleteIdentity(identity)) {
        return { name: identity.name.trim(), email: (identity.email ?? "").trim(), source: `provider:${provider}`, avatarUrl: identity.avatarUrl };
      }
    } catch {
      // Falls through to the global identity.
    }
  }
  const global = readGlobalIdentity(await calls.getGlobalCommitIdentity());
  return { name: global.name ?? "", email: global.email ?? "", source: global.source, avatarUrl: null };
}

/** One "@" with no blank or "@" on either side and at least one character on each. */
export function looksLikeEmail(value: string): boolean {
  return /^[^\s@]+@[^\s@]+$/.test(value.trim());
}

/** The initials of the first two words of a name. */
export function initialsOf(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .filter((word) => word !== "")
    .slice(0, 2)
    .map((word) => Array.from(word)[0]!.toUpperCase())
    .join("");
}
