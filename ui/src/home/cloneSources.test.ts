import { describe, expect, it } from "vitest";
import { readBitbucketEntries, readGithubEntries, readGitlabEntries, type CloneAccountLoad } from "../shared/backend/clients/clone";
import { githubRepositoryAnswer } from "../shared/testing/fixtures";
import { groupEntries, matchEntries, providerEmptyState } from "./cloneSources";

const github = readGithubEntries([
  githubRepositoryAnswer("acme/api", { id: 1, description: "Servicio REST", private: true }),
  githubRepositoryAnswer("ana/web", { id: 2 }),
  githubRepositoryAnswer("acme/cli", { id: 3, description: "Herramienta" }),
  githubRepositoryAnswer("acme/sin-url", { id: 4, cloneUrl: "" }),
]);

describe("provider entries", () => {
  it("reads each provider's fields and leaves out entries without a clone URL", () => {
    expect(github.map((entry) => [entry.name, entry.group, entry.private])).toEqual([
      ["api", "acme", true],
      ["web", "ana", false],
      ["cli", "acme", false],
    ]);
    const gitlab = readGitlabEntries([
      { id: 7, name: "Proyecto", pathWithNamespace: "grupo/sub/proyecto", namespace: { fullPath: "" }, visibility: "internal", httpUrlToRepo: "https://gitlab.com/grupo/sub/proyecto.git" },
      { id: 8, name: "Otro", pathWithNamespace: "grupo/otro", namespace: { fullPath: "grupo" }, visibility: "private", httpUrlToRepo: "https://gitlab.com/grupo/otro.git" },
    ]);
    expect(gitlab.map((entry) => [entry.group, entry.internal, entry.private])).toEqual([
      ["grupo/sub", true, false],
      ["grupo", false, true],
    ]);
    const bitbucket = readBitbucketEntries([{ uuid: "{u}", name: "Repo", fullName: "ws/repo", workspace: "ws", isPrivate: true, cloneUrl: "https://bitbucket.org/ws/repo.git", avatarUrl: "https://a/x.png" }]);
    expect(bitbucket[0]).toMatchObject({ id: "{u}", group: "ws", private: true, avatarUrl: "https://a/x.png" });
  });

  it("searches the full name and description, ignoring case and blanks", () => {
    expect(matchEntries(github, "  ACME/ ").map((entry) => entry.name)).toEqual(["api", "cli"]);
    expect(matchEntries(github, "rest").map((entry) => entry.name)).toEqual(["api"]);
    expect(matchEntries(github, "")).toHaveLength(3);
  });

  it("groups the first shown entries in order of first appearance", () => {
    expect(groupEntries(github, 50).map((group) => [group.group, group.entries.map((entry) => entry.name)])).toEqual([
      ["acme", ["api", "cli"]],
      ["ana", ["web"]],
    ]);
    expect(groupEntries(github, 2).map((group) => group.group)).toEqual(["acme", "ana"]);
    expect(groupEntries(github, 1).map((group) => group.entries.length)).toEqual([1]);
  });
});

describe("providerEmptyState", () => {
  const load = (change: { configured?: boolean; account?: null; entries?: readonly never[] }): CloneAccountLoad => ({
    configured: true,
    account: "@ana",
    avatarUrl: null,
    error: null,
    ...change,
    entries: change.entries ? [] : github,
  });
  it.each([
    ["github", { account: null }, "Conecta GitHub para ver tus repositorios", "integrations"],
    ["github", { entries: [] }, "No hay repositorios disponibles para Tarnwick.", "github-access"],
    ["gitlab", { configured: false, account: null }, "GitLab aún no está configurado", "integrations"],
    ["gitlab", { account: null }, "Conecta GitLab para ver tus proyectos", "integrations"],
    ["gitlab", { entries: [] }, "No hay proyectos disponibles.", null],
    ["bitbucket", { configured: false, account: null }, "Conecta Bitbucket para ver tus repositorios", "integrations"],
    ["bitbucket", { account: null }, "No se pudo validar la cuenta conectada.", "integrations"],
    ["bitbucket", { entries: [] }, "No hay repositorios disponibles.", null],
  ] as const)("%s %j", (source, change, title, action) => {
    expect(providerEmptyState(source, load(change))).toMatchObject({ title, action });
  });

  it("shows the entries of a connected account", () => {
    expect(providerEmptyState("github", load({}))).toBeNull();
  });
});
