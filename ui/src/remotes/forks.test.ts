import { describe, expect, it } from "vitest";
import { forkEntryOf, type ForkEntry } from "../shared/backend/clients/remotes";
import type { GitRemote } from "../shared/repository";
import { githubRepositoryAnswer } from "../shared/testing/fixtures";
import { filterForks, forkChoice, forkCreationCase, forkSource, sameRemoteUrl } from "./forks";
import { projectRepository } from "./remoteForm";

const fork = (fullName: string, parent: string | null, change: Partial<ForkEntry> = {}): ForkEntry => ({
  id: fullName,
  fullName,
  description: "",
  cloneUrl: `https://github.com/${fullName}.git`,
  sshUrl: `git@github.com:${fullName}.git`,
  avatarUrl: null,
  owner: fullName.split("/")[0],
  isPrivate: false,
  isFork: parent !== null,
  parentFullName: parent,
  ...change,
});
const remote = (name: string, fetchUrl: string): GitRemote => ({ name, fetchUrl, pushUrl: fetchUrl });

describe("reading the providers' records", () => {
  it.each([
    [
      "GitHub",
      githubRepositoryAnswer("me/app", { description: "d", private: true, fork: true, parent: { fullName: "org/app" }, owner: { login: "me", avatarUrl: "https://a" } }),
      { fullName: "me/app", owner: "me", sshUrl: "git@github.com:me/app.git", avatarUrl: "https://a", isPrivate: true, isFork: true, parentFullName: "org/app" },
    ],
    [
      "GitLab",
      { id: 2, pathWithNamespace: "g/s/app", httpUrlToRepo: "https://gitlab.com/g/s/app.git", sshUrlToRepo: "git@gitlab.com:g/s/app.git", namespace: { fullPath: "g/s" }, visibility: "private", forkedFromProject: { pathWithNamespace: "g/app" } },
      { fullName: "g/s/app", owner: "g/s", cloneUrl: "https://gitlab.com/g/s/app.git", isPrivate: true, isFork: true, parentFullName: "g/app" },
    ],
    [
      "Bitbucket",
      { uuid: "{u}", fullName: "ws/app", cloneUrl: "https://bitbucket.org/ws/app.git", workspace: "ws", isPrivate: false, parentFullName: null },
      { fullName: "ws/app", owner: "ws", sshUrl: null, isFork: false, parentFullName: null },
    ],
  ] as const)("%s", (provider, record, expected) => {
    expect(forkEntryOf(provider, record)).toMatchObject(expected);
  });

  it("leaves out a record without a name or clone URL", () => {
    expect(forkEntryOf("GitHub", { fullName: "me/app" })).toBeNull();
    expect(
      forkEntryOf("GitLab", { id: 2, pathWithNamespace: "g/app", httpUrlToRepo: "", sshUrlToRepo: "", namespace: { fullPath: "g" }, visibility: "private", forkedFromProject: null }),
    ).toBeNull();
    expect(forkEntryOf("Bitbucket", { uuid: "{u}", fullName: "", cloneUrl: "https://bitbucket.org/ws/app.git", workspace: "ws", isPrivate: false, parentFullName: null })).toBeNull();
  });
});

describe("the forks offered", () => {
  it("offers the parent's other forks when origin is the user's own fork, and shows that one as connected", () => {
    const remotes = [remote("origin", "git@github.com:me/app.git")];
    const project = projectRepository(remotes, "GitHub")!;
    const entries = [fork("me/app", "org/app"), fork("ana/app", "org/app"), fork("bob/app", "ORG/app"), fork("zed/other", "org/other"), fork("org/app", null)];
    const choice = forkChoice(project, entries, remotes);
    expect(choice.root).toBe("org/app");
    expect(choice.connected).toEqual({ fork: entries[0], remoteName: "origin" });
    expect(choice.candidates.map((item) => item.fullName)).toEqual(["ana/app", "bob/app"]);
  });

  it("takes the project itself as the root when it is not a listed fork", () => {
    const remotes = [remote("origin", "https://github.com/org/app.git")];
    const choice = forkChoice(projectRepository(remotes, "GitHub")!, [fork("ana/app", "org/app")], remotes);
    expect(choice).toMatchObject({ root: "org/app", connected: null });
    expect(choice.candidates).toHaveLength(1);
  });

  it.each([
    ["https://github.com/Me/App.git", "git@github.com:me/app", true],
    ["https://user:token@github.com/me/app.git", "https://github.com/me/app", true],
    ["/srv/git/App.git ", "/srv/git/app.git", true],
    ["https://github.com/me/app.git", "/srv/git/app.git", false],
    ["", "", false],
  ])("%s and %s name one repository: %s", (left, right, expected) => {
    expect(sameRemoteUrl(left, right)).toBe(expected);
  });

  it("searches names and descriptions, ignoring case", () => {
    const list = [fork("ana/app", "o/app", { description: "Arreglos de CI" }), fork("bob/app", "o/app")];
    expect(filterForks(list, " ci ").map((item) => item.fullName)).toEqual(["ana/app"]);
    expect(filterForks(list, "BOB").map((item) => item.fullName)).toEqual(["bob/app"]);
    expect(filterForks(list, "")).toHaveLength(2);
  });
});

describe("creating a fork on GitHub", () => {
  const choice = (root: string, candidates: ForkEntry[] = [], connected = false) => ({
    root,
    candidates,
    connected: connected ? { fork: fork("me/app", root), remoteName: "origin" } : null,
  });
  it.each([
    ["someone else's repository without my fork", choice("org/app"), "me", "personal"],
    ["someone else's repository with my fork among the candidates", choice("org/app", [fork("Me/app", "org/app")]), "me", null],
    ["my fork already connected", choice("org/app", [], true), "me", null],
    ["my own repository without forks", choice("ME/app"), "me", "organization"],
    ["my own repository with forks", choice("me/app", [fork("ana/app", "me/app")]), "me", null],
    ["no account", choice("org/app"), null, null],
  ] as const)("%s: %s", (_, forks, account, expected) => {
    expect(forkCreationCase(forks, account)).toBe(expected);
  });

  it("asks GitHub for the root's first two segments", () => {
    expect(forkSource("org/app")).toEqual({ owner: "org", repository: "app" });
  });
});
