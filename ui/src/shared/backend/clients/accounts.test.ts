import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, removeFakeShell } from "../../testing/fakeShell";
import {
  accountsClient,
  readAuthBegin,
  readAuthPoll,
  readBitbucketAuthStatus,
  readGitHubAccount,
  readGitLabAccount,
  readGitHubStatus,
  readGitLabAuthStatus,
  UNREADABLE_ACCOUNT_ANSWER,
} from "./accounts";

const bitbucketUser = { uuid: "{u-1}", accountId: "acc", username: null, displayName: "Ana", avatarUrl: null };

describe("account answers", () => {
  it.each([
    ["a begin answer", { verificationUri: "https://github.com/login/oauth/authorize?x=1", expiresInSeconds: 900, intervalSeconds: 5 }, null],
    ["a begin answer without address", { expiresInSeconds: 900, intervalSeconds: 5 }, UNREADABLE_ACCOUNT_ANSWER],
    ["a begin answer with a zero interval", { verificationUri: "https://x", expiresInSeconds: 900, intervalSeconds: 0 }, UNREADABLE_ACCOUNT_ANSWER],
    ["a begin answer with a fractional lifetime", { verificationUri: "https://x", expiresInSeconds: 1.5, intervalSeconds: 2 }, UNREADABLE_ACCOUNT_ANSWER],
    ["a begin answer that is no record", "pending", UNREADABLE_ACCOUNT_ANSWER],
  ])("reads %s", (_, value, failure) => {
    if (failure) expect(() => readAuthBegin(value)).toThrow(failure);
    else expect(readAuthBegin(value)).toEqual(value);
  });

  it.each([
    ["pending with its interval", { status: "pending", intervalSeconds: 2 }, { status: "pending", intervalSeconds: 2 }],
    ["pending without a usable interval", { status: "pending", intervalSeconds: -3 }, { status: "pending", intervalSeconds: null }],
    [
      "authenticated with the account",
      { status: "authenticated", user: { id: 7, login: "ana", name: null, avatarUrl: null } },
      { status: "authenticated", user: { id: 7, login: "ana", name: null, avatarUrl: null }, canCreateProjects: false },
    ],
  ])("reads a poll answer %s", (_, value, expected) => {
    expect(readAuthPoll(value, readGitHubAccount)).toEqual(expected);
  });

  it.each([
    ["authenticated without account", { status: "authenticated", user: null }],
    ["authenticated with an account without login", { status: "authenticated", user: { id: 7, login: "", name: null, avatarUrl: null } }],
    ["an unknown status", { status: "complete" }],
  ])("refuses a poll answer %s", (_, value) => {
    expect(() => readAuthPoll(value, readGitHubAccount)).toThrow(UNREADABLE_ACCOUNT_ANSWER);
  });

  it("reads GitLab's grant only together with an account", () => {
    expect(readGitLabAuthStatus({ configured: true, account: null, canCreateProjects: true, error: "x" })).toEqual({
      configured: true,
      account: null,
      canCreateProjects: false,
      error: "x",
    });
    const account = { id: 3, username: "ana", name: "Ana", avatarUrl: null, commitEmail: null };
    expect(readGitLabAuthStatus({ configured: false, account, canCreateProjects: true, error: null })).toEqual({
      configured: false,
      account,
      canCreateProjects: true,
      error: null,
    });
    expect(readGitLabAccount(null)).toBeNull();
  });

  it("reads Bitbucket's sign-in method and leaves unknown methods out", () => {
    expect(readBitbucketAuthStatus({ configured: true, credentialStored: true, authMethod: "apiToken", account: bitbucketUser, error: null })).toEqual({
      configured: true,
      credentialStored: true,
      authMethod: "apiToken",
      account: bitbucketUser,
      error: null,
    });
    expect(readBitbucketAuthStatus({ configured: false, credentialStored: false, authMethod: "password", account: null, error: null })).toEqual({
      configured: false,
      credentialStored: false,
      authMethod: null,
      account: null,
      error: null,
    });
  });
});

const gitlabUser = { id: 3, username: "ana", name: "Ana", avatarUrl: null, commitEmail: "ana@x" };
const githubUser = { id: 7, login: "ana", name: null, avatarUrl: null };

// Every field the backend always sends must be there with its type; the nullable ones may be null.
describe("strict account answers", () => {
  it.each([
    ["a GitHub status", readGitHubStatus, githubUser, githubUser],
    ["GitHub's status with nothing stored", readGitHubStatus, null, null],
    [
      "a GitLab status",
      readGitLabAuthStatus,
      { configured: true, account: gitlabUser, canCreateProjects: true, error: null },
      { configured: true, account: gitlabUser, canCreateProjects: true, error: null },
    ],
    [
      "a Bitbucket status",
      readBitbucketAuthStatus,
      { configured: true, credentialStored: true, authMethod: "oauth", account: bitbucketUser, error: null },
      { configured: true, credentialStored: true, authMethod: "oauth", account: bitbucketUser, error: null },
    ],
    ["a pending poll", (value: unknown) => readAuthPoll(value, readGitLabAccount), { status: "pending", intervalSeconds: 5 }, { status: "pending", intervalSeconds: 5 }],
  ] as [string, (value: unknown) => unknown, unknown, unknown][])("reads %s", (_, read, answer, model) => {
    expect(read(answer)).toEqual(model);
  });

  it.each([
    ["a GitHub account without its id", readGitHubStatus, { login: "ana", name: null, avatarUrl: null }, /"id" should be a number/],
    ["a GitLab status without its configuration flag", readGitLabAuthStatus, { account: null, canCreateProjects: false, error: null }, /"configured" should be a boolean/],
    ["a GitLab status without its project grant", readGitLabAuthStatus, { configured: true, account: gitlabUser, error: null }, /"canCreateProjects" should be a boolean/],
    ["a GitLab account without its user name", readGitLabAuthStatus, { configured: true, account: { id: 3 }, canCreateProjects: true, error: null }, /"username" should be a string/],
    ["a Bitbucket status without its stored flag", readBitbucketAuthStatus, { configured: true, authMethod: null, account: null, error: null }, /"credentialStored" should be a boolean/],
    [
      "a Bitbucket account with a mistyped account id",
      readBitbucketAuthStatus,
      { configured: true, credentialStored: true, authMethod: "oauth", account: { ...bitbucketUser, accountId: 4 }, error: null },
      /"accountId" should be a string/,
    ],
    ["a pending poll without its interval", (value: unknown) => readAuthPoll(value, readGitHubAccount), { status: "pending" }, /"intervalSeconds" should be a number/],
  ] as [string, (value: unknown) => unknown, unknown, RegExp][])("refuses %s", (_, read, answer, message) => {
    expect(() => read(answer)).toThrow(message);
  });
});

describe("accounts client", () => {
  let shell: ReturnType<typeof installFakeShell>;
  afterEach(() => removeFakeShell());

  it("sends the flow id under its key and answers GitHub's null status as no account", async () => {
    shell = installFakeShell({
      respond: async (cmd) => (cmd === "github_auth_begin" ? { verificationUri: "https://github.com/x", expiresInSeconds: 60, intervalSeconds: 5 } : null),
    });
    expect(await accountsClient.github.status()).toBeNull();
    await accountsClient.github.begin("f-1");
    await accountsClient.gitlab.cancel("f-1");
    await accountsClient.bitbucket.disconnect();
    expect(shell.calls).toEqual([
      { cmd: "github_auth_status", args: {} },
      { cmd: "github_auth_begin", args: { flowId: "f-1" } },
      { cmd: "gitlab_auth_cancel", args: { flowId: "f-1" } },
      { cmd: "bitbucket_auth_disconnect", args: {} },
    ]);
  });

  it("refuses a GitHub status that is neither null nor an account", async () => {
    shell = installFakeShell({ respond: async () => ({ id: 1, login: "", name: null, avatarUrl: null }) });
    await expect(accountsClient.github.status()).rejects.toThrow(UNREADABLE_ACCOUNT_ANSWER);
  });
});
