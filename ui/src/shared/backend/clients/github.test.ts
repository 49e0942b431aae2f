import { describe, expect, it } from "vitest";
import { githubCloneEntry, readGithubEntries } from "./clone";
import {
  readCheckRuns,
  readComments,
  readCreationOptions,
  readGitHubRepositories,
  readGitHubRepository,
  readPullRequest,
  readPullRequests,
  readRepositoryEntry,
  UNREADABLE_GITHUB_ANSWER,
} from "./github";
import { forkEntryOf, githubForkEntry } from "./remotes";

const PULL_REQUEST = {
  number: 5,
  title: "Arreglo",
  body: null,
  state: "open",
  draft: false,
  mergedAt: null,
  htmlUrl: "https://github.com/a/b/pull/5",
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-02T00:00:00Z",
  comments: 1,
  reviewComments: 2,
  user: { login: "ana" },
  head: { ref: "feature", sha: "a".repeat(40) },
  base: { ref: "main", sha: "b".repeat(40) },
};

const COMMENT = { id: 1, author: "ana", body: "Bien", createdAt: "t", htmlUrl: "u", kind: "conversation", path: null, line: null };

describe("GitHub answers", () => {
  it("reads a pull request as answered", () => {
    expect(readPullRequest(PULL_REQUEST)).toEqual(PULL_REQUEST);
  });

  it.each([
    ["a list that is not a list", () => readPullRequests({}), UNREADABLE_GITHUB_ANSWER],
    ["a pull request without head", () => readPullRequests([{ ...PULL_REQUEST, head: null }]), UNREADABLE_GITHUB_ANSWER],
    ["a fractional number", () => readPullRequest({ ...PULL_REQUEST, number: 1.5 }), UNREADABLE_GITHUB_ANSWER],
    ["a check run without a name", () => readCheckRuns([{ id: 1, status: "queued" }]), UNREADABLE_GITHUB_ANSWER],
    ["a licence without a key", () => readCreationOptions({ gitignoreTemplates: [], licenses: [{ name: "MIT" }] }), UNREADABLE_GITHUB_ANSWER],
    ["a repository without clone address", () => readGitHubRepository({ ...REPOSITORY, cloneUrl: undefined }), UNREADABLE_GITHUB_ANSWER],
  ])("refuses %s", (_, read, message) => {
    expect(read).toThrow(message);
  });

  it("reads comments with their optional fields", () => {
    expect(readComments([{ id: 1, author: "usuario eliminado", body: "", createdAt: "t", htmlUrl: "u", kind: "review", path: "a.ts", line: null }])).toEqual([
      { id: 1, author: "usuario eliminado", body: "", createdAt: "t", htmlUrl: "u", kind: "review", path: "a.ts", line: null },
    ]);
  });

  // Fields the backend always writes must be there with their type.
  it.each([
    ["a pull request without its draft flag", () => readPullRequest({ ...PULL_REQUEST, draft: undefined }), /"draft" should be a boolean/],
    ["a pull request without its comment count", () => readPullRequest({ ...PULL_REQUEST, comments: undefined }), /"comments" should be a number/],
    ["a pull request with a review count in text", () => readPullRequests([{ ...PULL_REQUEST, reviewComments: "2" }]), /"reviewComments" should be a number/],
    ["a comment without its body", () => readComments([{ ...COMMENT, body: null }]), /"body" should be a string/],
    ["a comment without its kind", () => readComments([{ ...COMMENT, kind: undefined }]), /"kind" should be a string/],
  ])("refuses %s", (_, read, message) => {
    expect(read).toThrow(message);
  });

  it("reads a queued check run with its empty fields", () => {
    expect(readCheckRuns([{ id: 3, name: "ci", status: "queued", conclusion: null, htmlUrl: null, startedAt: null, completedAt: null }])).toEqual([
      { id: 3, name: "ci", status: "queued", conclusion: null, htmlUrl: null, startedAt: null, completedAt: null },
    ]);
  });
});

const REPOSITORY = {
  id: 7,
  name: "app",
  fullName: "me/app",
  description: null,
  private: true,
  fork: false,
  parent: { fullName: "org/app" },
  htmlUrl: "https://github.com/me/app",
  cloneUrl: "https://github.com/me/app.git",
  sshUrl: "git@github.com:me/app.git",
  updatedAt: "2026-01-02T00:00:00Z",
  owner: { login: "me", avatarUrl: "https://avatars.example/me.png" },
};

describe("GitHub repositories, read once for every screen", () => {
  it("reads a whole record alike as an answer of its own and as a listing entry", () => {
    expect(readGitHubRepository(REPOSITORY)).toEqual(REPOSITORY);
    expect(readRepositoryEntry(REPOSITORY)).toEqual(REPOSITORY);
  });

  it.each([
    ["not a record", "me/app", null],
    ["no clone address", { ...REPOSITORY, cloneUrl: undefined }, null],
    ["an empty clone address", { ...REPOSITORY, cloneUrl: "" }, null],
    ["no full name", { ...REPOSITORY, fullName: undefined }, null],
    ["no owner", { ...REPOSITORY, owner: undefined }, null],
    ["an id that is no whole number", { ...REPOSITORY, id: "7" }, null],
    ["a parent that is not a record", { ...REPOSITORY, parent: "org/app" }, null],
  ])("a listing entry with %s", (_, value, expected) => {
    expect(readRepositoryEntry(value)).toEqual(expected);
  });

  it.each([
    ["a listing entry without its name", () => readRepositoryEntry({ ...REPOSITORY, name: undefined }), /"name" should be a string/],
    ["a listing entry without its SSH address", () => readGitHubRepositories([{ ...REPOSITORY, sshUrl: null }]), /"sshUrl" should be a string/],
    ["a listing entry whose owner has no login", () => readRepositoryEntry({ ...REPOSITORY, owner: { avatarUrl: null } }), /"login" should be a string/],
    ["a repository without its private flag", () => readGitHubRepository({ ...REPOSITORY, private: undefined }), /"private" should be a boolean/],
    ["a fork answer without its fork flag", () => readRepositoryEntry({ ...REPOSITORY, fork: "no" }), /"fork" should be a boolean/],
  ])("refuses %s", (_, read, message) => {
    expect(read).toThrow(message);
  });

  it("refuses a listing that is not a list, and leaves out the entries that do not read", () => {
    expect(() => readGitHubRepositories({ items: [REPOSITORY] })).toThrow(UNREADABLE_GITHUB_ANSWER);
    expect(() => readGithubEntries(null)).toThrow(UNREADABLE_GITHUB_ANSWER);
    expect(readGitHubRepositories([REPOSITORY, { id: 8, fullName: "me/x" }, 3]).map((repository) => repository.fullName)).toEqual(["me/app"]);
  });

  it("gives the clone dialog and the fork list the same repository", () => {
    const repository = readGitHubRepository(REPOSITORY);
    expect(githubCloneEntry(repository)).toEqual({
      id: "7",
      name: "app",
      fullName: "me/app",
      description: "",
      group: "me",
      cloneUrl: "https://github.com/me/app.git",
      private: true,
      internal: false,
      avatarUrl: "https://avatars.example/me.png",
      searchText: [],
    });
    expect(githubForkEntry(repository)).toEqual({
      id: "7",
      fullName: "me/app",
      description: "",
      cloneUrl: "https://github.com/me/app.git",
      sshUrl: "git@github.com:me/app.git",
      avatarUrl: "https://avatars.example/me.png",
      owner: "me",
      isPrivate: true,
      isFork: true,
      parentFullName: "org/app",
    });
    expect(forkEntryOf("GitHub", REPOSITORY)).toEqual(githubForkEntry(repository));
    expect(readGithubEntries([REPOSITORY, { ...REPOSITORY, id: 9, name: "" }])).toEqual([githubCloneEntry(repository)]);
  });

  it("reads empty texts as absent where the screens offer nothing for them", () => {
    const bare = readGitHubRepository({ ...REPOSITORY, sshUrl: "", parent: null, owner: { login: "", avatarUrl: "" } });
    expect(githubCloneEntry(bare)).toMatchObject({ group: "me", avatarUrl: null });
    expect(githubForkEntry(bare)).toMatchObject({ sshUrl: null, avatarUrl: null, isFork: false, parentFullName: null });
  });
});
