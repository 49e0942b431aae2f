import { describe, expect, it } from "vitest";
import { readCheckRuns, readComments, readCreationOptions, readGitHubRepository, readPullRequest, readPullRequests, UNREADABLE_GITHUB_ANSWER } from "./github";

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
    ["a repository without clone address", () => readGitHubRepository({ id: 1, name: "b", fullName: "a/b", private: false, htmlUrl: "", sshUrl: "", updatedAt: "", owner: { login: "a" } }), UNREADABLE_GITHUB_ANSWER],
  ])("refuses %s", (_, read, message) => {
    expect(read).toThrow(message);
  });

  it("reads comments with their optional fields", () => {
    expect(readComments([{ id: 1, author: "usuario eliminado", body: null, createdAt: "t", htmlUrl: "u", kind: "review", path: "a.ts", line: null }])).toEqual([
      { id: 1, author: "usuario eliminado", body: "", createdAt: "t", htmlUrl: "u", kind: "review", path: "a.ts", line: null },
    ]);
  });

  it("reads a queued check run with its empty fields", () => {
    expect(readCheckRuns([{ id: 3, name: "ci", status: "queued", conclusion: null, htmlUrl: null, startedAt: null, completedAt: null }])).toEqual([
      { id: 3, name: "ci", status: "queued", conclusion: null, htmlUrl: null, startedAt: null, completedAt: null },
    ]);
  });
});
