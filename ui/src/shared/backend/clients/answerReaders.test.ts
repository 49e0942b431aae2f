import { describe, expect, it } from "vitest";
import { readBitbucketEntries, readGitlabEntries } from "./clone";
import { readExternalEditors, readGitEngineEnvironment, readGitInstallResult } from "./desktop";
import { readMergeOperation, readMergePreview, readMergeResult } from "./merge";
import { readInteractivePreview, readPlanCommit, readRebaseOperation, readRebasePreview, readRebaseResult } from "./rebase";
import { forkEntryOf } from "./remotes";
import { readCommandResult, readSessionInfo } from "./terminal";

// The answers below are written as the backend writes them; each refusal leaves out or
// mistypes one field the backend always sends.

const mergePreview = {
  sourceBranch: "feat",
  targetBranch: "main",
  workspaceBranch: "main",
  commitsToIntegrate: 1,
  targetOnlyCommits: 1,
  status: "merge",
  willCreateMergeCommit: true,
  workspaceDirty: false,
  requiresIsolatedWorktree: false,
  targetWorktreePath: null,
  canMerge: true,
  unavailableReason: null,
};

const mergeOperation = {
  operationId: "merge-1",
  repositoryId: "id",
  repositoryPath: "/r",
  sourceBranch: "feat",
  targetBranch: "main",
  originalWorkspaceBranch: "main",
  temporaryWorktreePath: null,
  startedAt: 1797301929819,
  status: "completed",
  targetHeadBefore: "bde45c7",
  isolated: false,
  failureDetail: null,
};

const rebasePreview = {
  sourceBranch: "feat",
  baseBranch: "main",
  workspaceBranch: "main",
  commitsToReapply: 1,
  publishedCommits: 0,
  status: "ready",
  workspaceDirty: false,
  sourceIsWorkspace: false,
  requiresIsolatedWorktree: true,
  sourceWorktreePath: null,
  canRebase: true,
  unavailableReason: null,
};

const planCommit = { hash: "ab75baa4", shortHash: "ab75baa", subject: "three", authorName: "T", authorEmail: "t@x", authoredAt: "2026-12-15T02:32:06+00:00", message: "three" };

const rebaseOperation = {
  operationId: "rebase-1",
  repositoryId: "id",
  repositoryPath: "/r",
  branchToRewrite: "feat",
  baseBranch: "main",
  originalWorkspaceBranch: "main",
  temporaryWorktreePath: "/tmp/wt",
  startedAt: 5,
  status: "conflicted",
  sourceHeadBefore: "s",
  baseHeadBefore: "b",
  isolated: true,
  failureDetail: null,
  upstream: "origin/feat",
  upstreamHeadBefore: "u",
  publishedCommits: 2,
  currentCommit: "c",
  appliedCommits: 1,
  totalCommits: 3,
  interactive: true,
  interactiveTodo: [{ hash: "c", action: "reword", message: "m" }],
};

const offer = { method: "packagekit", label: "PackageKit", available: true, officialUrl: "https://git-scm.com/install/linux", manualCommand: "pkcon install git", note: "n" };

const environment = {
  os: "linux",
  osName: "Linux",
  architecture: "x86_64",
  version: "git version 2.39.5",
  executable: "/usr/bin/git",
  installed: true,
  compatible: true,
  minimumVersion: "2.25.0",
  error: null,
  installation: offer,
};

const gitlabProject = {
  id: 7,
  name: "Proyecto",
  pathWithNamespace: "grupo/proyecto",
  description: null,
  visibility: "private",
  webUrl: "https://gitlab.com/grupo/proyecto",
  httpUrlToRepo: "https://gitlab.com/grupo/proyecto.git",
  sshUrlToRepo: "git@gitlab.com:grupo/proyecto.git",
  lastActivityAt: null,
  forkedFromProject: null,
  namespace: { name: "grupo", fullPath: "grupo" },
};

const bitbucketRepository = {
  uuid: "{u}",
  name: "Repo",
  fullName: "ws/repo",
  workspace: "ws",
  description: "d",
  isPrivate: true,
  webUrl: "https://bitbucket.org/ws/repo",
  cloneUrl: "https://bitbucket.org/ws/repo.git",
  avatarUrl: null,
  updatedAt: null,
  projectKey: null,
  projectName: null,
  parentFullName: "ws/origin",
};

const without = (record: Record<string, unknown>, name: string) => ({ ...record, [name]: undefined });

describe("repository client answer readers", () => {
  it.each([
    ["a merge preview", readMergePreview, mergePreview, mergePreview],
    ["a merge preview with a reason, which forbids the merge", readMergePreview, { ...mergePreview, unavailableReason: "No." }, { ...mergePreview, unavailableReason: "No.", canMerge: false }],
    ["a merge result", readMergeResult, { status: "completed", output: "ok", operation: mergeOperation }, { status: "completed", output: "ok", operation: mergeOperation }],
    ["no pending merge", readMergeOperation, null, null],
    ["a stored merge with an empty worktree path", readMergeOperation, { ...mergeOperation, temporaryWorktreePath: "" }, mergeOperation],
    ["a rebase preview", readRebasePreview, rebasePreview, rebasePreview],
    ["an interactive preview", readInteractivePreview, { preview: rebasePreview, commits: [planCommit] }, { preview: rebasePreview, commits: [planCommit] }],
    ["a stored rebase", readRebaseOperation, rebaseOperation, rebaseOperation],
    ["a rebase result", readRebaseResult, { status: "aborted", output: "", operation: null }, { status: "aborted", output: "", operation: null }],
    [
      "an abort that set files aside",
      readRebaseResult,
      { status: "aborted", output: "", operation: null, setAside: { folder: "/r/.git/tarnwick-apartados/rebase-1", files: ["f2.txt"], notice: "Se movieron." } },
      { status: "aborted", output: "", operation: null, setAside: { folder: "/r/.git/tarnwick-apartados/rebase-1", files: ["f2.txt"], notice: "Se movieron." } },
    ],
    [
      "a merge's abort that kept the user's work aside",
      readMergeResult,
      { status: "aborted", output: "", operation: null, setAside: { folder: "/r/.git/tarnwick-apartados/merge-1", files: ["a.txt"], notice: "Se guardó." } },
      { status: "aborted", output: "", operation: null, setAside: { folder: "/r/.git/tarnwick-apartados/merge-1", files: ["a.txt"], notice: "Se guardó." } },
    ],
    ["a terminal session", readSessionInfo, { sessionId: "terminal-0", prompt: "/r $", cwd: "/r", shellId: "bash", shellLabel: "Bash" }, { sessionId: "terminal-0", prompt: "/r $", cwd: "/r", shellId: "bash", shellLabel: "Bash" }],
    ["a terminal answer", (value: unknown) => readCommandResult(value), { command: "ls", output: "a\n", cwd: null, exitCode: 2, succeeded: false }, { command: "ls", output: "a\n", cwd: null, exitCode: 2, succeeded: false }],
    ["the editors", readExternalEditors, [{ id: "code", name: "VS Code", path: "/usr/bin/code" }, "bad"], [{ id: "code", name: "VS Code", path: "/usr/bin/code" }]],
    ["the Git environment", readGitEngineEnvironment, environment, environment],
    ["an installation result", readGitInstallResult, { environment, pending: true, message: "m" }, { environment, pending: true, message: "m" }],
  ] as [string, (value: unknown) => unknown, unknown, unknown][])("reads %s", (_, read, answer, model) => {
    expect(read(answer)).toEqual(model);
  });

  it("reads the providers' listings and repository records", () => {
    expect(readGitlabEntries([gitlabProject])).toEqual([
      {
        id: "7",
        name: "Proyecto",
        fullName: "grupo/proyecto",
        description: "",
        group: "grupo",
        cloneUrl: "https://gitlab.com/grupo/proyecto.git",
        private: true,
        internal: false,
        avatarUrl: null,
        searchText: ["Proyecto"],
      },
    ]);
    expect(readBitbucketEntries([bitbucketRepository])).toMatchObject([{ id: "{u}", description: "d", group: "ws", private: true, avatarUrl: null }]);
    expect(forkEntryOf("GitLab", gitlabProject)).toMatchObject({ id: "7", owner: "grupo", sshUrl: "git@gitlab.com:grupo/proyecto.git", isFork: false });
    expect(forkEntryOf("Bitbucket", bitbucketRepository)).toMatchObject({ id: "{u}", owner: "ws", isFork: true, parentFullName: "ws/origin" });
  });

  it.each([
    ["a merge preview without its verdict", readMergePreview, without(mergePreview, "canMerge"), /"canMerge" should be a boolean/],
    ["a merge preview with a count in text", readMergePreview, { ...mergePreview, commitsToIntegrate: "1" }, /"commitsToIntegrate" should be a number/],
    ["a merge preview whose reason is no text", readMergePreview, { ...mergePreview, unavailableReason: 3 }, /"unavailableReason" should be a string or null/],
    ["a stored merge without its id", readMergeOperation, without(mergeOperation, "operationId"), /"operationId" should be a string/],
    ["a stored merge without its start time", readMergeOperation, without(mergeOperation, "startedAt"), /"startedAt" should be a number/],
    ["a merge result without its output", readMergeResult, { status: "completed", operation: null }, /"output" should be a string/],
    ["a rebase preview without its dirty state", readRebasePreview, without(rebasePreview, "workspaceDirty"), /"workspaceDirty" should be a boolean/],
    ["an interactive preview whose commits are no list", readInteractivePreview, { preview: rebasePreview, commits: null }, /"commits" should be a array/],
    ["a plan commit without its short hash", readPlanCommit, without(planCommit, "shortHash"), /"shortHash" should be a string/],
    ["a stored rebase without its base head", readRebaseOperation, without(rebaseOperation, "baseHeadBefore"), /"baseHeadBefore" should be a string/],
    ["a stored rebase with a count in text", readRebaseOperation, { ...rebaseOperation, appliedCommits: "1" }, /"appliedCommits" should be a number or null/],
    ["a stored rebase whose plan is no list", readRebaseOperation, { ...rebaseOperation, interactiveTodo: "pick c" }, /"interactiveTodo" should be a array or null/],
    ["a plan step without its message", readRebaseOperation, { ...rebaseOperation, interactiveTodo: [{ hash: "c", action: "pick" }] }, /"message" should be a string/],
    ["a rebase result without its status", readRebaseResult, { output: "", operation: null }, /"status" should be a string/],
    ["set-aside files without their folder", readRebaseResult, { status: "aborted", output: "", operation: null, setAside: { files: [] } }, /"folder" should be a string/],
    ["a terminal session without its shell", readSessionInfo, { sessionId: "t", prompt: "$", cwd: "/r", shellLabel: "Bash" }, /"shellId" should be a string/],
    ["a terminal answer without its exit code", (value: unknown) => readCommandResult(value), { command: "ls", output: "", cwd: null, succeeded: true }, /"exitCode" should be a number/],
    ["an editor without its path", readExternalEditors, [{ id: "code", name: "VS Code" }], /"path" should be a string/],
    ["a Git environment without its compatibility", readGitEngineEnvironment, without(environment, "compatible"), /"compatible" should be a boolean/],
    ["a Git environment whose version is no text", readGitEngineEnvironment, { ...environment, version: 2 }, /"version" should be a string or null/],
    ["an installation offer without its note", readGitEngineEnvironment, { ...environment, installation: without(offer, "note") }, /"note" should be a string/],
    ["an installation result without its message", readGitInstallResult, { environment, pending: false }, /"message" should be a string/],
    ["a GitLab project without its clone URL", readGitlabEntries, [without(gitlabProject, "httpUrlToRepo")], /"httpUrlToRepo" should be a string/],
    ["a GitLab project whose id is text", readGitlabEntries, [{ ...gitlabProject, id: "7" }], /"id" should be a number/],
    ["a Bitbucket repository without its privacy", readBitbucketEntries, [without(bitbucketRepository, "isPrivate")], /"isPrivate" should be a boolean/],
    ["a GitLab fork record without its namespace", (value: unknown) => forkEntryOf("GitLab", value), without(gitlabProject, "namespace"), /"fullPath" should be a string/],
    ["a Bitbucket fork record without its workspace", (value: unknown) => forkEntryOf("Bitbucket", value), without(bitbucketRepository, "workspace"), /"workspace" should be a string/],
  ] as [string, (value: unknown) => unknown, unknown, RegExp][])("refuses %s", (_, read, answer, message) => {
    expect(() => read(answer)).toThrow(message);
  });
});
