import { describe, expect, it } from "vitest";
import { BackendError } from "../shared/backend/errors";
import type { GitHubPullRequest, PullRequestComment } from "../shared/backend/clients/github";
import { baseChoices, canCreatePullRequest, headChoices, isHeadPublished, proposedHead, uniqueNames, type CreateFormState } from "./createForm";
import { detectGitHubRemote, githubRepositoryOf } from "./githubRemote";
import { checkRunIndicator, checkRunLabel, checkSummary, commentPlace, conversationOf, failureText, formatDate, pullRequestStateLabel } from "./labels";
import { selectionAfterLoad } from "./useReviewData";

describe("owner and repository from a remote address", () => {
  it.each([
    ["https://github.com/ana/proyecto.git", { owner: "ana", repository: "proyecto" }],
    ["https://GITHUB.COM/ana/proyecto", { owner: "ana", repository: "proyecto" }],
    ["git@github.com:ana/proyecto.git", { owner: "ana", repository: "proyecto" }],
    ["GIT@GitHub.com:ana/proyecto.GIT", { owner: "ana", repository: "proyecto" }],
    ["ssh://git@github.com/ana/proyecto.git/", { owner: "ana", repository: "proyecto" }],
    ["  https://github.com/ana/pro%79ecto  ", { owner: "ana", repository: "proyecto" }],
    ["https://github.com/ana/proyecto/tree", null],
    ["https://github.com/ana", null],
    ["https://github.com/ana/mi%20proyecto", null],
    ["https://github.com/ana/mi proyecto", null],
    ["https://github.com/ana/%E0%A4%A", null],
    ["https://github.com/ana/..", null],
    ["https://gitlab.com/ana/proyecto.git", null],
    ["https://github.com.evil.example/ana/proyecto", null],
    ["git@gitlab.com:ana/proyecto.git", null],
    ["/srv/git/proyecto.git", null],
    ["", null],
  ])("%s", (address, expected) => {
    expect(githubRepositoryOf(address)).toEqual(expected);
  });

  const remote = (name: string, fetchUrl: string, pushUrl = fetchUrl) => ({ name, fetchUrl, pushUrl });

  it("prefers origin, then the first by name, and the push address over the fetch address", () => {
    expect(detectGitHubRemote([remote("origin", "https://gitlab.com/a/b"), remote("upstream", "https://github.com/up/repo")])?.remoteName).toBe("upstream");
    expect(detectGitHubRemote([remote("zeta", "https://github.com/z/r"), remote("origin", "https://github.com/o/r")])?.owner).toBe("o");
    expect(detectGitHubRemote([remote("zeta", "https://github.com/z/r"), remote("alfa", "https://github.com/a/r")])?.owner).toBe("a");
    expect(detectGitHubRemote([remote("origin", "https://gitlab.com/a/b", "git@github.com:push/repo.git")])?.owner).toBe("push");
    expect(detectGitHubRemote([remote("origin", "https://github.com/fetch/repo", "https://gitlab.com/a/b")])?.owner).toBe("fetch");
    expect(detectGitHubRemote([remote("origin", "file:///srv/repo.git")])).toBeNull();
  });

  it("builds the web address on the GitHub host", () => {
    expect(detectGitHubRemote([remote("origin", "git@github.com:ana/proyecto.git")])).toEqual({
      provider: "github",
      remoteName: "origin",
      owner: "ana",
      repository: "proyecto",
      webUrl: "https://github.com/ana/proyecto",
    });
  });
});

describe("check runs", () => {
  it.each([
    ["queued", null, "En cola", "pending"],
    ["waiting", null, "En cola", "pending"],
    ["in_progress", null, "En curso", "pending"],
    ["completed", "success", "Correcto", "success"],
    ["completed", "failure", "Falló", "failure"],
    ["completed", "cancelled", "Cancelado", "failure"],
    ["completed", "skipped", "Omitido", "failure"],
    ["completed", "neutral", "Neutral", "failure"],
    ["completed", "timed_out", "Tiempo agotado", "failure"],
    ["completed", "action_required", "Requiere acción", "failure"],
    ["completed", "stale", "stale", "failure"],
    ["completed", null, "Completado", "failure"],
  ])("%s / %s reads %s", (status, conclusion, label, indicator) => {
    expect(checkRunLabel({ status, conclusion })).toBe(label);
    expect(checkRunIndicator({ status, conclusion })).toBe(indicator);
  });

  it("sums the runs by indicator", () => {
    const runs = [
      { status: "completed", conclusion: "success" },
      { status: "completed", conclusion: "success" },
      { status: "completed", conclusion: "failure" },
      { status: "queued", conclusion: null },
    ];
    expect(checkSummary(runs)).toEqual({ success: 2, failure: 1, pending: 1 });
  });
});

const comment = (id: number, kind: "review" | "conversation", createdAt: string, path: string | null = null, line: number | null = null): PullRequestComment => ({
  id,
  author: "ana",
  body: "",
  createdAt,
  htmlUrl: "https://github.com/c",
  kind,
  path,
  line,
});

describe("comments", () => {
  it("merges both kinds newest first, an unreadable date last", () => {
    const conversation = [comment(1, "conversation", "2026-01-02T10:00:00Z"), comment(2, "conversation", "ayer")];
    const review = [comment(3, "review", "2026-01-03T10:00:00Z"), comment(4, "review", "2026-01-01T10:00:00Z")];
    expect(conversationOf(conversation, review).map((item) => item.id)).toEqual([3, 1, 4, 2]);
  });

  it.each([
    [comment(1, "review", "", "src/a.ts", 12), "Revisión · src/a.ts:12"],
    [comment(1, "review", "", "src/a.ts", null), "Revisión · src/a.ts"],
    [comment(1, "review", "", null, 12), "Revisión"],
    [comment(1, "conversation", "", null, null), "Conversación"],
  ])("labels %#", (item, label) => {
    expect(commentPlace(item)).toBe(label);
  });

  it("shows a text that is no date unchanged", () => {
    expect(formatDate("no es fecha")).toBe("no es fecha");
    expect(formatDate("2026-01-02T10:00:00Z")).not.toBe("2026-01-02T10:00:00Z");
  });
});

describe("pull request labels and texts", () => {
  it.each([
    [{ mergedAt: "2026-01-01T00:00:00Z", state: "closed" }, "Integrado"],
    [{ mergedAt: null, state: "open" }, "Abierto"],
    [{ mergedAt: null, state: "closed" }, "Cerrado"],
  ])("%o", (pullRequest, label) => {
    expect(pullRequestStateLabel(pullRequest)).toBe(label);
  });

  it("turns a rejection into text", () => {
    expect(failureText("No hay red", "x")).toBe("No hay red");
    expect(failureText(new Error("Falló"), "x")).toBe("Falló");
    expect(failureText({ code: 1 }, "Respaldo")).toBe("Respaldo");
  });
});

const pr = (number: number): GitHubPullRequest => ({
  number,
  title: `PR ${number}`,
  body: null,
  state: "open",
  draft: false,
  mergedAt: null,
  htmlUrl: `https://github.com/a/b/pull/${number}`,
  createdAt: "",
  updatedAt: "",
  comments: 0,
  reviewComments: 0,
  user: { login: "ana" },
  head: { ref: "feature", sha: "a".repeat(40) },
  base: { ref: "main", sha: "b".repeat(40) },
});

describe("selection after a list load", () => {
  it.each([
    ["the number it opened with", [pr(1), pr(2), pr(3)], 3, 2, 3],
    ["the current one when the opening number is gone", [pr(1), pr(2)], 9, 2, 2],
    ["the first when neither is listed", [pr(1), pr(2)], 9, 7, 1],
    ["none for an empty list", [], 3, 3, null],
  ])("%s", (_, list, initial, current, expected) => {
    expect(selectionAfterLoad(list, initial, current)).toBe(expected);
  });
});

describe("creation form rules", () => {
  it("offers branch names once, in natural order, with the current branch among the heads", () => {
    const github = uniqueNames(["release-10", "main", "release-2", "main"]);
    expect(github).toEqual(["release-10", "main", "release-2"]);
    expect(baseChoices(github)).toEqual(["main", "release-2", "release-10"]);
    expect(headChoices(github, "local-only")).toEqual(["local-only", "main", "release-2", "release-10"]);
    expect(headChoices(github, "")).toEqual(["main", "release-2", "release-10"]);
  });

  it.each([
    ["listed on GitHub", "feature", ["feature"], "other", null, true],
    ["current branch tracking the GitHub remote", "feature", [], "feature", "origin/feature", true],
    ["current branch tracking another remote", "feature", [], "feature", "upstream/feature", false],
    ["current branch without upstream", "feature", [], "feature", null, false],
    ["another branch not on GitHub", "other", [], "feature", "origin/feature", false],
    ["nothing chosen", "", [""], "", null, false],
  ])("head published: %s", (_, head, github, branchName, upstream, expected) => {
    const current = { name: branchName, current: true, upstream, ahead: 0, behind: 0 };
    expect(isHeadPublished(head, github, branchName, current, "origin")).toBe(expected);
  });

  it("proposes the chosen head, else the current branch, else GitHub's first", () => {
    expect(proposedHead("chosen", "current", ["first"])).toBe("chosen");
    expect(proposedHead("", "current", ["first"])).toBe("current");
    expect(proposedHead("", "", ["first"])).toBe("first");
    expect(proposedHead("", "", [])).toBe("");
  });

  const ready: CreateFormState = { signedIn: true, headPublished: true, head: "feature", base: "main", branchesLoading: false, branchError: null, busy: false, creating: false, title: "Arreglo" };
  it.each([
    ["everything in place", {}, true],
    ["signed out", { signedIn: false }, false],
    ["head not published", { headPublished: false }, false],
    ["no base", { base: "" }, false],
    ["same branch on both sides", { base: "feature" }, false],
    ["branches loading", { branchesLoading: true }, false],
    ["branch error", { branchError: new BackendError("404") }, false],
    ["frame busy", { busy: true }, false],
    ["already creating", { creating: true }, false],
    ["blank title", { title: "   " }, false],
    ["title with blanks around", { title: "  Arreglo  " }, true],
  ])("create enabled: %s", (_, change, expected) => {
    expect(canCreatePullRequest({ ...ready, ...change })).toBe(expected);
  });
});
