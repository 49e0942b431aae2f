import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShell } from "../../testing/fakeShell";
import {
  bitbucketClient,
  readBitbucketRepositories,
  readBitbucketRepositoryCreation,
  readBitbucketWorkspaces,
  UNREADABLE_BITBUCKET_ANSWER,
} from "./bitbucket";
import { gitlabClient, readGitLabCreationOptions, readGitLabProjectCreation, readGitLabProjects, UNREADABLE_GITLAB_ANSWER } from "./gitlab";

const PROJECT = {
  id: 5,
  name: "App",
  pathWithNamespace: "ana/app",
  description: null,
  visibility: "private",
  webUrl: "https://gitlab.com/ana/app",
  httpUrlToRepo: "https://gitlab.com/ana/app.git",
  sshUrlToRepo: "git@gitlab.com:ana/app.git",
  lastActivityAt: "2026-01-01T00:00:00Z",
  forkedFromProject: { pathWithNamespace: "otro/app" },
  namespace: { name: "Ana", fullPath: "ana" },
};

const REPOSITORY = {
  uuid: "{r}",
  name: "app",
  fullName: "equipo/app",
  workspace: "equipo",
  description: "Una app",
  isPrivate: false,
  webUrl: "https://bitbucket.org/equipo/app",
  cloneUrl: "https://bitbucket.org/equipo/app.git",
  avatarUrl: null,
  updatedAt: null,
  projectKey: "P1",
  projectName: null,
  parentFullName: null,
};

describe("reading GitLab answers", () => {
  it("reads a project and its creation answer", () => {
    const creation = readGitLabProjectCreation({ project: PROJECT, initializationWarning: "Faltan archivos." });
    expect(creation.project).toEqual({ ...PROJECT, forkedFromProject: "otro/app" });
    expect(creation.initializationWarning).toBe("Faltan archivos.");
    expect(readGitLabProjectCreation({ project: { ...PROJECT, forkedFromProject: null }, initializationWarning: null }).initializationWarning).toBeNull();
    expect(readGitLabProjectCreation({ project: PROJECT, initializationWarning: "" }).initializationWarning).toBeNull();
  });

  it.each([
    ["a project without its clone address", { project: { ...PROJECT, httpUrlToRepo: "" } }],
    ["a project with a fractional id", { project: { ...PROJECT, id: 1.5 } }],
    ["a project without a web address", { project: { ...PROJECT, webUrl: "" } }],
  ])("refuses a creation answer with %s", (_name, answer) => {
    expect(() => readGitLabProjectCreation(answer)).toThrow(UNREADABLE_GITLAB_ANSWER);
  });

  it("reads the creation options in their order and leaves out unusable entries", () => {
    const options = readGitLabCreationOptions({
      namespaces: [
        { id: 2, name: "B", fullPath: "b", kind: "group" },
        { id: -1, name: "X", fullPath: "x", kind: "group" },
        { id: 0, name: "A", fullPath: "a", kind: "user" },
      ],
      gitignoreTemplates: [{ key: "Node", name: "Node" }, { key: "", name: "mal" }],
      licenses: [],
    });
    expect(options).toEqual({
      namespaces: [
        { id: 2, name: "B", fullPath: "b", kind: "group" },
        { id: 0, name: "A", fullPath: "a", kind: "user" },
      ],
      gitignoreTemplates: [{ key: "Node", name: "Node" }],
      licenses: [],
    });
    expect(() => readGitLabCreationOptions({ namespaces: [], gitignoreTemplates: [] })).toThrow(UNREADABLE_GITLAB_ANSWER);
  });

  it("keeps the usable projects of a listing", () => {
    expect(readGitLabProjects([PROJECT, { ...PROJECT, id: 1, httpUrlToRepo: "" }]).map((project) => project.pathWithNamespace)).toEqual(["ana/app"]);
    expect(() => readGitLabProjects({})).toThrow(UNREADABLE_GITLAB_ANSWER);
  });

  // Fields the backend always writes must be there with their type; a nullable one may be null.
  it.each([
    ["a project without its SSH address", () => readGitLabProjects([{ ...PROJECT, sshUrlToRepo: undefined }]), /"sshUrlToRepo" should be a string/],
    ["a project with a name that is no text", () => readGitLabProjects([{ ...PROJECT, name: 5 }]), /"name" should be a string/],
    ["a project whose namespace has no path", () => readGitLabProjects([{ ...PROJECT, namespace: { name: "Ana" } }]), /"fullPath" should be a string/],
    ["a fork whose parent has no path", () => readGitLabProjectCreation({ project: { ...PROJECT, forkedFromProject: {} }, initializationWarning: null }), /"pathWithNamespace" should be a string/],
    ["a creation answer without a project", () => readGitLabProjectCreation({ initializationWarning: null }), /"id" should be a number/],
    [
      "a namespace without its kind",
      () => readGitLabCreationOptions({ namespaces: [{ id: 1, name: "A", fullPath: "a" }], gitignoreTemplates: [], licenses: [] }),
      /"kind" should be a string/,
    ],
    [
      "a licence template without its name",
      () => readGitLabCreationOptions({ namespaces: [], gitignoreTemplates: [], licenses: [{ key: "mit" }] }),
      /"name" should be a string/,
    ],
  ])("refuses %s", (_, read, message) => {
    expect(read).toThrow(message);
  });
});

describe("reading Bitbucket answers", () => {
  it("reads a repository and its creation answer", () => {
    const creation = readBitbucketRepositoryCreation({ repository: REPOSITORY, initializationWarning: null });
    expect(creation).toEqual({ repository: REPOSITORY, initializationWarning: null });
    expect(readBitbucketRepositoryCreation({ repository: REPOSITORY, initializationWarning: "" }).initializationWarning).toBeNull();
    expect(() => readBitbucketRepositoryCreation({ repository: { ...REPOSITORY, cloneUrl: "" } })).toThrow(UNREADABLE_BITBUCKET_ANSWER);
  });

  it("reads the listings", () => {
    expect(
      readBitbucketWorkspaces([
        { slug: "equipo", name: "", uuid: "", administrator: false },
        { slug: "", name: "Nadie", uuid: "{w}", administrator: true },
      ]),
    ).toEqual([{ slug: "equipo", name: "equipo", uuid: "", administrator: false }]);
    expect(readBitbucketRepositories([REPOSITORY, { ...REPOSITORY, name: "" }])).toEqual([REPOSITORY]);
    expect(() => readBitbucketWorkspaces(null)).toThrow(UNREADABLE_BITBUCKET_ANSWER);
  });

  // Fields the backend always writes must be there with their type; a nullable one may be null.
  it.each([
    ["a repository without its identifier", () => readBitbucketRepositories([{ ...REPOSITORY, uuid: undefined }]), /"uuid" should be a string/],
    ["a repository whose privacy is no flag", () => readBitbucketRepositoryCreation({ repository: { ...REPOSITORY, isPrivate: "no" }, initializationWarning: null }), /"isPrivate" should be a boolean/],
    ["a repository without its clone address", () => readBitbucketRepositories([{ ...REPOSITORY, cloneUrl: null }]), /"cloneUrl" should be a string/],
    ["a workspace without its identifier", () => readBitbucketWorkspaces([{ slug: "equipo", name: "Equipo", administrator: false }]), /"uuid" should be a string/],
    ["a workspace without its role", () => readBitbucketWorkspaces([{ slug: "equipo", name: "Equipo", uuid: "{w}" }]), /"administrator" should be a boolean/],
  ])("refuses %s", (_, read, message) => {
    expect(read).toThrow(message);
  });
});

describe("the creation commands", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(removeFakeShell);

  it("send their arguments under the command's keys", async () => {
    shell.respondWith((cmd) => Promise.resolve(cmd === "gitlab_create_project" ? { project: PROJECT, initializationWarning: null } : { repository: REPOSITORY, initializationWarning: null }));
    await gitlabClient.createProject({
      name: "App",
      path: "app",
      description: "",
      visibility: "private",
      initializeReadme: false,
      defaultBranch: "main",
      namespaceId: null,
      gitignoreTemplate: null,
      licenseTemplate: null,
      enableSast: true,
      enableSecretDetection: false,
    });
    await bitbucketClient.createRepository({
      workspace: "equipo",
      projectKey: null,
      name: "app",
      description: "",
      isPrivate: true,
      initializeReadme: true,
      gitignoreTemplate: "node",
      licenseTemplate: null,
      licenseYear: 2026,
      copyrightHolder: null,
    });
    expect(shell.calls.map((call) => call.cmd)).toEqual(["gitlab_create_project", "bitbucket_create_repository"]);
    expect(shell.calls[0].args).toMatchObject({ name: "App", namespaceId: null, enableSast: true });
    expect(shell.calls[1].args).toEqual({
      workspace: "equipo",
      projectKey: null,
      name: "app",
      description: "",
      isPrivate: true,
      initializeReadme: true,
      gitignoreTemplate: "node",
      licenseTemplate: null,
      licenseYear: 2026,
      copyrightHolder: null,
    });
  });
});
