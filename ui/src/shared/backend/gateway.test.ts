import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { JsonArgs } from "../bridge";
import { deferred, installFakeShell, removeFakeShell, type FakeShell } from "../testing/fakeShell";
import commandList from "./fixtures/backend-commands.json";
import { BackendGateway } from "./gateway";
import { BackendError } from "./errors";

// The backend's command table (`tarnwick-invoke --table`): every name with its argument keys
// and types in order.
interface CommandRow {
  name: string;
  args: { key: string; type: string }[];
}
const commands = commandList as CommandRow[];

const CALLED_BY_PAGES_DIRECTLY = new Set(["startup_ready", "merge_branch"]);
const COMPOSED = new Set([
  "commit_changes",
  "get_file_preview",
  "gitlab_create_project",
  "init_repository",
  "clone_repository",
  "gitlab_clone_repository",
  "bitbucket_clone_repository",
]);

function methodName(command: string): string {
  if (command === "get_git_environment") {
    return "gitEnvironment";
  }
  return command.replace(/_([a-z])/g, (_match, letter: string) => letter.toUpperCase());
}

function sampleValue(key: string, type: string, index: number): unknown {
  switch (type) {
    case "string":
    case "repo":
    case "gone-repo":
    case "string?":
      return `${key}-${index}`;
    case "bool":
    case "bool?":
      return index % 2 === 0;
    case "u8?":
    case "u16":
    case "u64":
    case "u64?":
      return 7 + index;
    case "record":
      return { tabs: [{ path: "/repo" }], activeTab: 0 };
    case "plan":
      return [{ hash: "a1b2c3d", action: "reword", message: "Nuevo mensaje" }];
    default:
      throw new Error(`no sample for the argument type ${type}`);
  }
}

type AnyMethod = (...args: unknown[]) => Promise<unknown>;
const gateway = BackendGateway as unknown as Record<string, AnyMethod>;

let shell: FakeShell;
beforeEach(() => {
  shell = installFakeShell();
});
afterEach(removeFakeShell);

describe("BackendGateway methods", () => {
  it("has one method per backend command the screens call, plus loadWorkspace", () => {
    const expected = commands
      .filter((row) => !CALLED_BY_PAGES_DIRECTLY.has(row.name))
      .map((row) => methodName(row.name))
      .concat("loadWorkspace")
      .sort();
    expect(Object.keys(BackendGateway).sort()).toEqual(expected);
  });

  const positional = commands.filter(
    (row) => !CALLED_BY_PAGES_DIRECTLY.has(row.name) && !COMPOSED.has(row.name),
  );
  it.each(positional.map((row) => [methodName(row.name), row] as const))(
    "%s sends each parameter under its argument key",
    async (method, row) => {
      const values = row.args.map((arg, index) => sampleValue(arg.key, arg.type, index));
      const expected: JsonArgs = {};
      row.args.forEach((arg, index) => {
        expected[arg.key] = values[index];
      });

      await gateway[method](...values);

      expect(shell.calls).toStrictEqual([{ cmd: row.name, args: expected }]);
    },
  );

  it("returns the command's answer unchanged, and its refusal as a typed error with its kind and the call's repository", async () => {
    shell.respondWith(() => Promise.resolve(["main", "develop"]));
    await expect(BackendGateway.listBranches("/repo")).resolves.toEqual(["main", "develop"]);
    shell.respondWith(() => Promise.reject({ message: "missing required key repoPath", kind: "validation" }));
    await expect(BackendGateway.listBranches("/repo")).rejects.toEqual(
      new BackendError("missing required key repoPath", "validation", false, { repositoryPath: "/repo" }),
    );
  });
});

describe("parameters left out", () => {
  it.each<[string, () => Promise<unknown>, string, JsonArgs]>([
    ["stageFile", () => BackendGateway.stageFile("/r", "a.txt"), "stage_file",
      { repoPath: "/r", filePath: "a.txt", oldPath: null, markersConfirmed: false }],
    ["unstageFile", () => BackendGateway.unstageFile("/r", "a.txt"), "unstage_file",
      { repoPath: "/r", filePath: "a.txt", oldPath: null }],
    ["getFileDiff", () => BackendGateway.getFileDiff("/r", "a.txt"), "get_file_diff",
      { repoPath: "/r", filePath: "a.txt", oldPath: null }],
    ["getCommitFileDiff", () => BackendGateway.getCommitFileDiff("/r", "c0ffee", "a.txt"),
      "get_commit_file_diff",
      { repoPath: "/r", commitHash: "c0ffee", filePath: "a.txt", parentHash: null, oldPath: null }],
    ["discardFile with two", () => BackendGateway.discardFile("/r", "a.txt"), "discard_file",
      { repoPath: "/r", filePath: "a.txt", oldPath: null, kind: "modified" }],
    ["discardFile with three", () => BackendGateway.discardFile("/r", "b.txt", "a.txt"),
      "discard_file", { repoPath: "/r", filePath: "b.txt", oldPath: "a.txt", kind: "modified" }],
    ["applyFileHunk", () => BackendGateway.applyFileHunk("/r", "a.txt", null, "@@ -1 +1 @@"),
      "apply_file_hunk",
      { repoPath: "/r", filePath: "a.txt", oldPath: null, patch: "@@ -1 +1 @@", reverse: false }],
    ["openRepositoryFile", () => BackendGateway.openRepositoryFile("/r", "a.txt"),
      "open_repository_file", { repoPath: "/r", filePath: "a.txt", showInFolder: false }],
    ["revertCommit", () => BackendGateway.revertCommit("/r", "c0ffee"), "revert_commit",
      { repoPath: "/r", commitHash: "c0ffee", mainline: null }],
    ["mergeBranches", () => BackendGateway.mergeBranches("/r", "feature", "main"),
      "merge_branches",
      { repoPath: "/r", sourceBranch: "feature", targetBranch: "main", strategy: "automatic" }],
    ["previewMerge", () => BackendGateway.previewMerge("/r", "feature", "main"), "preview_merge",
      { repoPath: "/r", sourceBranch: "feature", targetBranch: "main", strategy: "automatic" }],
    ["continueMerge", () => BackendGateway.continueMerge("/r"), "continue_merge",
      { repoPath: "/r", operationId: null }],
    ["abortMerge", () => BackendGateway.abortMerge("/r"), "abort_merge",
      { repoPath: "/r", operationId: null }],
    ["continueRebase", () => BackendGateway.continueRebase("/r"), "continue_rebase",
      { repoPath: "/r", operationId: null }],
    ["abortRebase", () => BackendGateway.abortRebase("/r"), "abort_rebase",
      { repoPath: "/r", operationId: null }],
    ["skipRebase", () => BackendGateway.skipRebase("/r"), "skip_rebase",
      { repoPath: "/r", operationId: null }],
    ["createWorktree", () => BackendGateway.createWorktree("/r", "/wt", "feature"),
      "create_worktree",
      { repoPath: "/r", path: "/wt", branch: "feature", startPoint: null, createBranch: false }],
    ["createBranch", () => BackendGateway.createBranch("/r", "feature"), "create_branch",
      { repoPath: "/r", name: "feature", startPoint: null }],
    ["publishBranch", () => BackendGateway.publishBranch("/r", "origin", "feature"),
      "publish_branch",
      { repoPath: "/r", remoteName: "origin", branchName: "feature", upstream: null }],
    ["startTerminalSession", () => BackendGateway.startTerminalSession("/r"),
      "start_terminal_session", { repoPath: "/r", shellId: null }],
    ["addRemote", () => BackendGateway.addRemote("/r", "origin", "https://host/x.git"),
      "add_remote", { repoPath: "/r", name: "origin", url: "https://host/x.git", pushUrl: null }],
    ["createTag", () => BackendGateway.createTag("/r", "v1.0", "Versión 1", "c0ffee"),
      "create_tag",
      { repoPath: "/r", name: "v1.0", message: "Versión 1", targetCommitHash: "c0ffee",
        annotated: true }],
    ["resolveTagTarget", () => BackendGateway.resolveTagTarget("/r"), "resolve_tag_target",
      { repoPath: "/r", branchName: null }],
    ["githubForkRepository", () => BackendGateway.githubForkRepository("octo", "hello"),
      "github_fork_repository", { owner: "octo", repository: "hello", organization: null }],
  ])("%s fills in the default", async (_name, call, cmd, args) => {
    await call();
    expect(shell.calls).toStrictEqual([{ cmd, args }]);
  });

  it("keeps a value the caller gives, even a false one", async () => {
    await BackendGateway.createTag("/r", "v1.0", "", "c0ffee", false);
    await BackendGateway.discardFile("/r", "n.txt", null, "untracked");
    await BackendGateway.githubForkRepository("octo", "hello", "acme");
    expect(shell.calls.map((call) => call.args)).toStrictEqual([
      { repoPath: "/r", name: "v1.0", message: "", targetCommitHash: "c0ffee", annotated: false },
      { repoPath: "/r", filePath: "n.txt", oldPath: null, kind: "untracked" },
      { owner: "octo", repository: "hello", organization: "acme" },
    ]);
  });
});

describe("methods that compose their arguments", () => {
  it.each<[string, () => Promise<unknown>, string, JsonArgs]>([
    [
      "commitChanges spreads the identity",
      () => BackendGateway.commitChanges("/r", "Arregla el menú", { name: "Ana", email: "ana@example.org" }),
      "commit_changes",
      { repoPath: "/r", message: "Arregla el menú", identityName: "Ana", identityEmail: "ana@example.org" },
    ],
    [
      "getFilePreview sends null for the missing revisions",
      () => BackendGateway.getFilePreview({ repoPath: "/r", filePath: "logo.png", source: "working" }),
      "get_file_preview",
      { repoPath: "/r", filePath: "logo.png", source: "working", oldPath: null, commitHash: null, parentHash: null },
    ],
    [
      "getFilePreview keeps the revisions it is given",
      () => BackendGateway.getFilePreview({
        repoPath: "/r", filePath: "logo.png", oldPath: "old.png", source: "commit",
        commitHash: "c0ffee", parentHash: "bead",
      }),
      "get_file_preview",
      { repoPath: "/r", filePath: "logo.png", oldPath: "old.png", source: "commit", commitHash: "c0ffee", parentHash: "bead" },
    ],
    [
      "initRepository sends the destination and every option",
      () => BackendGateway.initRepository("/home/ana", {
        repositoryName: "demo", initialBranchName: "main", includeReadme: true,
        gitignoreTemplate: "Node", licenseTemplate: null, licenseYear: 2025, copyrightHolder: "Ana",
      }),
      "init_repository",
      { destination: "/home/ana", repositoryName: "demo", initialBranchName: "main", includeReadme: true,
        gitignoreTemplate: "Node", licenseTemplate: null, licenseYear: 2025, copyrightHolder: "Ana" },
    ],
    ...(["cloneRepository", "gitlabCloneRepository", "bitbucketCloneRepository"] as const).map(
      (method): [string, () => Promise<unknown>, string, JsonArgs] => [
        `${method} sends the clone options as keys`,
        () => BackendGateway[method]("https://host/a/b.git", "/home/ana", "b", { shallow: true, sparse: false }),
        method.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`),
        { url: "https://host/a/b.git", destination: "/home/ana", repositoryName: "b", shallow: true, sparse: false },
      ],
    ),
  ])("%s", async (_name, call, cmd, args) => {
    await call();
    expect(shell.calls).toStrictEqual([{ cmd, args }]);
  });

  it("gitlabCreateProject sends the request as the arguments object", async () => {
    const request = {
      name: "Demo", path: "demo", description: "", visibility: "private", initializeReadme: true,
      defaultBranch: "main", namespaceId: null, gitignoreTemplate: null, licenseTemplate: "mit",
      enableSast: false, enableSecretDetection: true,
    };
    await BackendGateway.gitlabCreateProject(request);
    expect(shell.calls).toStrictEqual([{ cmd: "gitlab_create_project", args: request }]);
  });
});

describe("loadWorkspace", () => {
  const LISTS = {
    list_branches: "branches",
    list_remote_branches: "remoteBranches",
    list_history: "history",
    list_stashes: "stashes",
    list_tags: "tags",
    list_remotes: "remotes",
  } as const;

  it("issues the six reads together and gathers their answers", async () => {
    const pending = new Map<string, ReturnType<typeof deferred>>();
    shell.respondWith((cmd) => {
      const answer = deferred();
      pending.set(cmd, answer);
      return answer.promise;
    });

    const loading = BackendGateway.loadWorkspace("/repo");

    expect(shell.calls).toStrictEqual(
      Object.keys(LISTS).map((cmd) => ({ cmd, args: { repoPath: "/repo" } })),
    );
    for (const [cmd, answer] of pending) {
      answer.resolve(`${cmd} answer`);
    }
    await expect(loading).resolves.toStrictEqual({
      branches: "list_branches answer",
      remoteBranches: "list_remote_branches answer",
      history: "list_history answer",
      stashes: "list_stashes answer",
      tags: "list_tags answer",
      remotes: "list_remotes answer",
    });
  });

  it("rejects with the failing read's text even when the other five succeed", async () => {
    shell.respondWith((cmd) =>
      cmd === "list_tags"
        ? Promise.reject({ message: "fatal: not a git repository (or any of the parent directories): .git", kind: "repository-unavailable" })
        : Promise.resolve([]),
    );
    await expect(BackendGateway.loadWorkspace("/repo")).rejects.toMatchObject({
      message: "fatal: not a git repository (or any of the parent directories): .git",
      kind: "repository-unavailable",
    });
  });

  it("rejects with the first failure to arrive", async () => {
    const stashes = deferred();
    const remotes = deferred();
    shell.respondWith((cmd) => {
      if (cmd === "list_stashes") return stashes.promise;
      if (cmd === "list_remotes") return remotes.promise;
      return Promise.resolve([]);
    });
    const loading = BackendGateway.loadWorkspace("/repo");
    remotes.reject("remotes failed");
    stashes.reject("stashes failed");
    await expect(loading).rejects.toMatchObject({ message: "remotes failed" });
  });
});
