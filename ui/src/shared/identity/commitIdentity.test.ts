import { describe, expect, it, vi } from "vitest";
import type { GitBranch, GitRemote } from "../repository";
import {
  initialsOf,
  looksLikeEmail,
  providerCommitIdentity,
  providerOfUrl,
  repositoryCommitProvider,
  resolveCommitIdentity,
} from "./commitIdentity";

describe("providerOfUrl", () => {
  it.each([
    ["https://github.com/a/b.git", "github"],
    ["git@github.com:a/b.git", "github"],
    ["HTTPS://GitLab.com/a/b", "gitlab"],
    ["https://user@bitbucket.org/w/r.git", "bitbucket"],
    ["github.com", "github"],
    ["https://github.com?x", "github"],
    ["https://notgithub.com/a/b", null],
    ["https://github.com.evil.example/a", null],
    ["https://example.com/github.com", "github"],
    ["/srv/git/repo.git", null],
  ])("%s", (url, expected) => {
    expect(providerOfUrl(url)).toBe(expected);
  });
});

function remote(name: string, fetchUrl: string, pushUrl = fetchUrl): GitRemote {
  return { name, fetchUrl, pushUrl };
}

function branch(name: string, upstream: string | null): GitBranch {
  return { name, current: true, upstream, ahead: 0, behind: 0 };
}

describe("repositoryCommitProvider", () => {
  const remotes = [remote("first", "https://gitlab.com/a/b"), remote("origin", "https://github.com/a/b"), remote("up", "x", "https://bitbucket.org/a/b")];
  it.each([
    ["the upstream's remote, push URL first", [branch("main", "up/main")], "bitbucket"],
    ["origin without an upstream", [branch("main", null)], "github"],
    ["origin when the upstream's remote is unknown", [branch("main", "gone/main")], "github"],
  ])("%s", (_name, branches, expected) => {
    expect(repositoryCommitProvider(branches, remotes)).toBe(expected);
  });

  it("takes the first remote without origin, and none without remotes", () => {
    expect(repositoryCommitProvider([], [remote("a", "https://gitlab.com/x")])).toBe("gitlab");
    expect(repositoryCommitProvider([], [])).toBeNull();
  });
});

// The status answers as the backend writes them, with nothing connected or with the given account.
const gitlabStatus = (account: unknown = null) => ({ configured: true, account, canCreateProjects: account !== null, error: null });
const bitbucketStatus = (account: unknown = null) => ({ configured: true, credentialStored: account !== null, authMethod: account ? "oauth" : null, account, error: null });
const gitlabAccount = { id: 3, username: "g", name: "G", avatarUrl: null, commitEmail: "g@example.com" };
const bitbucketAccount = { uuid: "{b}", accountId: "acc-b", username: "b", displayName: "Bea", avatarUrl: null };

function calls(overrides: Record<string, () => Promise<unknown>> = {}) {
  return {
    githubAuthStatus: vi.fn(() => Promise.resolve(null)),
    gitlabAuthStatus: vi.fn(() => Promise.resolve(gitlabStatus())),
    bitbucketAuthStatus: vi.fn(() => Promise.resolve(bitbucketStatus())),
    bitbucketCurrentCommitIdentity: vi.fn(() => Promise.reject(new Error("x"))),
    getGlobalCommitIdentity: vi.fn(() => Promise.resolve({ name: " Ana ", email: "ana@example.com", source: "global" })),
    ...overrides,
  };
}

describe("resolveCommitIdentity", () => {
  it("uses a GitHub account without a display name: login and no-reply address", async () => {
    const gateway = calls({ githubAuthStatus: () => Promise.resolve({ id: 42, login: "octo", name: null, avatarUrl: "https://a/x.png" }) });
    await expect(resolveCommitIdentity("github", gateway)).resolves.toEqual({
      name: "octo",
      email: "42+octo@users.noreply.github.com",
      source: "provider:github",
      avatarUrl: "https://a/x.png",
    });
  });

  it("falls back to the global identity for a GitLab account without commit e-mail", async () => {
    const gateway = calls({
      gitlabAuthStatus: () => Promise.resolve(gitlabStatus({ ...gitlabAccount, commitEmail: " " })),
    });
    await expect(resolveCommitIdentity("gitlab", gateway)).resolves.toEqual({
      name: "Ana",
      email: "ana@example.com",
      source: "global",
      avatarUrl: null,
    });
  });

  it("uses a Bitbucket suggestion", async () => {
    const gateway = calls({
      bitbucketAuthStatus: () => Promise.resolve(bitbucketStatus(bitbucketAccount)),
      bitbucketCurrentCommitIdentity: () => Promise.resolve({ account: "b", name: "", email: "bea@example.com", avatarUrl: null }),
    });
    const identity = await resolveCommitIdentity("bitbucket", gateway);
    expect([identity.name, identity.email, identity.source]).toEqual(["Bea", "bea@example.com", "provider:bitbucket"]);
  });

  it("falls back when the provider's status fails", async () => {
    const gateway = calls({ githubAuthStatus: () => Promise.reject(new Error("La sesión de GitHub expiró.")) });
    await expect(resolveCommitIdentity("github", gateway)).resolves.toMatchObject({ name: "Ana", source: "global" });
  });

  it("rejects when the global identity cannot be read", async () => {
    const gateway = calls({ getGlobalCommitIdentity: () => Promise.reject(new Error("sin git")) });
    await expect(resolveCommitIdentity(null, gateway)).rejects.toThrow("sin git");
  });
});

describe("providerCommitIdentity", () => {
  it.each([
    ["GitLab's account", "gitlab", { gitlabAuthStatus: () => Promise.resolve(gitlabStatus(gitlabAccount)) }, { account: "g", name: "G", email: "g@example.com" }],
    ["no GitLab account", "gitlab", {}, null],
    ["Bitbucket's account without a suggestion", "bitbucket", { bitbucketAuthStatus: () => Promise.resolve(bitbucketStatus(bitbucketAccount)) }, { account: "b", name: "Bea", email: null }],
    [
      "Bitbucket's suggestion",
      "bitbucket",
      {
        bitbucketAuthStatus: () => Promise.resolve(bitbucketStatus(bitbucketAccount)),
        bitbucketCurrentCommitIdentity: () => Promise.resolve({ account: "bea", name: "Bea L.", email: "bea@example.com", avatarUrl: null }),
      },
      { account: "bea", name: "Bea L.", email: "bea@example.com" },
    ],
  ] as const)("reads %s", async (_, provider, overrides, expected) => {
    const identity = await providerCommitIdentity(provider, calls(overrides));
    if (expected === null) expect(identity).toBeNull();
    else expect(identity).toMatchObject({ provider, ...expected });
  });

  // A status or suggestion missing a field the backend always sends is a mismatch, not an empty identity.
  it.each([
    ["a GitHub account without its id", "github", { githubAuthStatus: () => Promise.resolve({ login: "octo", name: null, avatarUrl: null }) }, /"id" should be a number/],
    ["a GitLab status without its project grant", "gitlab", { gitlabAuthStatus: () => Promise.resolve({ configured: true, account: gitlabAccount, error: null }) }, /"canCreateProjects" should be a boolean/],
    [
      "a Bitbucket account without its account id",
      "bitbucket",
      { bitbucketAuthStatus: () => Promise.resolve(bitbucketStatus({ ...bitbucketAccount, accountId: undefined })) },
      /"accountId" should be a string/,
    ],
    [
      "a Bitbucket suggestion without its e-mail",
      "bitbucket",
      {
        bitbucketAuthStatus: () => Promise.resolve(bitbucketStatus(bitbucketAccount)),
        bitbucketCurrentCommitIdentity: () => Promise.resolve({ account: "bea", name: "Bea", avatarUrl: null }),
      },
      /"email" should be a string/,
    ],
  ] as const)("refuses %s", async (_, provider, overrides, message) => {
    await expect(providerCommitIdentity(provider, calls(overrides))).rejects.toThrow(message);
  });
});

describe("looksLikeEmail", () => {
  it.each([
    ["a@b", true],
    [" a@b.c ", true],
    ["a@@b", false],
    ["a@b@c", false],
    ["@b", false],
    ["a@", false],
    ["a b@c", false],
  ])("%s", (value, expected) => {
    expect(looksLikeEmail(value)).toBe(expected);
  });
});

describe("initialsOf", () => {
  it.each([
    ["ana maría lópez", "AM"],
    ["  Émile ", "É"],
    ["", ""],
  ])("%s", (name, expected) => {
    expect(initialsOf(name)).toBe(expected);
  });
});
