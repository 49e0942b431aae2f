// The contract between the backend's answers and the clients' readers: a small real repository
// (branches, a merge, tags, a stash, a change staged and one not, a remote in a local bare
// repository, a linked worktree, a merge and a rebase stopped by conflicts in hidden worktrees)
// is read through the real dispatcher (`build/tarnwick-invoke --lines`), and every answer goes
// through the reader its client uses for that command. In tests a reader throws on a field the
// backend always sends and that is missing or of another type, so a change on either side that
// breaks the other fails here. Every command of the table is either read here or listed, with
// the reason, in LEFT_OUT.

import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readGlobalIdentity } from "../../identity/commitIdentity";
import { waitsForGit } from "../../operations";
import { readBranches, readHistory, readRemotes, readRepositoryStatus, readSavedRepositories } from "../../repository";
import { commandKeys } from "../commandList.generated";
import { readFastForwardPreview } from "./branches";
import { readBranchComparison, readCommitDetail, readCommitFileDiff } from "./commits";
import { readConflictVersions } from "./conflicts";
import { readExternalEditors, readGitEngineEnvironment } from "./desktop";
import { readFileDiff, readFilePreview } from "./diffs";
import { readNames } from "./lists";
import { readLockFiles } from "./locks";
import { readMergeOperation, readMergePreview, readMergeResult } from "./merge";
import { readInteractivePreview, readRebaseOperation, readRebasePreview, readRebaseResult } from "./rebase";
import { readGitEnvironment, readShells } from "./settings";
import { readStashes } from "./stashes";
import { readPullResult, readRebasePushState } from "./sync";
import { readTags, readTagTarget } from "./tags";
import { readWorktreeRemovalCheck, readWorktrees } from "./worktrees";

const INVOKE = resolve(import.meta.dirname, "../../../../../build/tarnwick-invoke");

// Commands this test does not call, with the reason; every other command of the table is read below.
const LEFT_OUT: Record<string, string[]> = {
  "changes the repository, the application's files or the system (a reading command is what is held here)": [
    "add_remote", "apply_file_hunk", "apply_stash", "change_repository_folder", "checkout_branch", "checkout_remote_branch",
    "cherry_pick_commit", "abort_cherry_pick", "continue_cherry_pick", "commit_changes", "create_branch", "create_detached_worktree",
    "create_stash", "create_tag", "create_worktree", "delete_branch", "delete_remote", "delete_remote_branch", "delete_tag",
    "discard_file", "discard_file_hunk", "drop_stash", "edit_commit_message", "fast_forward_branch", "forget_repository",
    "init_repository", "install_git_engine", "interactive_rebase", "merge_branch", "pop_stash", "remember_repository",
    "remove_stale_lock", "remove_worktree", "rename_branch", "reset_to_commit", "resolve_conflict", "revert_commit",
    "save_global_commit_identity", "save_workspace_state", "set_branch_upstream", "stage_file", "switch_worktree_branch",
    "unstage_all_files", "unstage_file", "update_remote", "write_conflict_result",
    "abort_merge", "abort_rebase", "cleanup_merge_operation", "cleanup_rebase_operation", "continue_merge", "continue_rebase",
    "skip_rebase", "force_push_rebase",
  ],
  "transfers with a remote or clones (their answers are Git's output as text, read by no reader)": [
    "fetch_repository", "push_repository", "publish_branch", "push_tag_remote",
    "clone_repository", "gitlab_clone_repository", "bitbucket_clone_repository",
  ],
  "need a provider's sign-in or service over the network": [
    "github_auth_begin", "github_auth_poll", "github_auth_cancel", "github_auth_status", "github_disconnect",
    "github_create_pull_request", "github_create_repository", "github_fork_repository", "github_get_pull_request",
    "github_get_repository", "github_list_branches", "github_list_check_runs", "github_list_issue_comments",
    "github_list_organizations", "github_list_pull_requests", "github_list_repositories", "github_list_repository_creation_options",
    "github_list_review_comments", "gitlab_auth_begin", "gitlab_auth_poll", "gitlab_auth_cancel", "gitlab_auth_status",
    "gitlab_auth_disconnect", "gitlab_create_project", "gitlab_get_user_profile", "gitlab_list_project_creation_options",
    "gitlab_list_projects", "bitbucket_auth_begin", "bitbucket_auth_poll", "bitbucket_auth_cancel", "bitbucket_auth_status",
    "bitbucket_auth_disconnect", "bitbucket_create_repository", "bitbucket_current_commit_identity",
    "bitbucket_get_commit_author_profile", "bitbucket_list_repositories", "bitbucket_list_workspaces",
    "check_for_update", "download_and_install_update", "close_update", "restart_after_update",
  ],
  "terminal sessions, watchers, the start-up hand-over and the desktop opener: no answer to read, or a process of their own": [
    "start_terminal_session", "close_terminal_session", "execute_terminal_command", "interrupt_terminal_command", "run_terminal_command",
    "start_repository_watcher", "stop_repository_watcher", "startup_ready",
    "open_repository_file", "open_repository_folder", "open_repository_in_editor",
  ],
  "no runtime reader in the client (the answer is taken as it comes, or only compared with true)": [
    "current_head", "git_version", "load_workspace_state", "oauth_broker_configured",
  ],
};

type Answer = { ok: unknown } | { error: string; kind: string };

let base = "";
let repo = "";
let linked = "";
const env = (): NodeJS.ProcessEnv => ({
  ...process.env,
  HOME: join(base, "home"),
  XDG_DATA_HOME: join(base, "data"),
  XDG_CONFIG_HOME: join(base, "config"),
  GIT_CONFIG_GLOBAL: join(base, "gitconfig"),
  GIT_CONFIG_NOSYSTEM: "1",
  LC_ALL: "C.UTF-8",
});

function git(cwd: string, ...args: string[]): string {
  const run = spawnSync("git", args, { cwd, env: env(), encoding: "utf8" });
  if (run.status !== 0) throw new Error(`git ${args.join(" ")}: ${run.stderr}`);
  return run.stdout.trim();
}

function write(path: string, text: string): void {
  mkdirSync(join(path, ".."), { recursive: true });
  writeFileSync(path, text);
}

/** Runs the calls, one a line, through one dispatcher; the answers in order. */
function invoke(calls: [string, Record<string, unknown>][]): Answer[] {
  const input = calls.map(([name, args]) => `${name}\t${JSON.stringify(args)}\n`).join("");
  const run = spawnSync(INVOKE, ["--lines"], { input, env: env(), encoding: "utf8", maxBuffer: 64 * 1024 * 1024 });
  if (run.status !== 0) throw new Error(`tarnwick-invoke --lines ended with ${String(run.status)}: ${run.stderr}`);
  const lines = run.stdout.split("\n").filter((line) => line !== "");
  expect(lines).toHaveLength(calls.length);
  return lines.map((line) => JSON.parse(line) as Answer);
}

/** The value of a successful answer; a refusal fails the test with the command's name. */
function okOf(name: string, answer: Answer | undefined): unknown {
  if (answer === undefined) throw new Error(`${name} was not answered`);
  if ("error" in answer) throw new Error(`${name} was refused (${answer.kind}): ${answer.error}`);
  return answer.ok;
}

// The fixture's names and hashes, filled while it is built.
const fixture = { mergeHash: "", featureTip: "", firstHash: "", mergeWorktree: "", rebaseWorktree: "" };
const answers = new Map<string, unknown>();

function buildRepository(): void {
  writeFileSync(
    join(base, "gitconfig"),
    // Settings that change Git's output, as a user may have them; the backend pins what it reads.
    "[user]\n\tname = Ana Prueba\n\temail = ana@example.com\n[init]\n\tdefaultBranch = main\n" +
      "[diff]\n\tnoprefix = true\n[color]\n\tui = always\n[core]\n\tquotePath = true\n[push]\n\tdefault = matching\n",
  );
  mkdirSync(join(base, "home"));
  git(base, "init", "-q", "--bare", "-b", "main", "origin.git");
  git(base, "init", "-q", "-b", "main", "repo");
  repo = realpathSync(join(base, "repo"));
  write(join(repo, "a.txt"), "uno\ndos\ntres\n");
  write(join(repo, "docs/guía.md"), "# Guía\n");
  write(join(repo, "logo.svg"), '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>\n');
  git(repo, "add", ".");
  git(repo, "commit", "-q", "-m", "Primer commit");
  fixture.firstHash = git(repo, "rev-parse", "HEAD");
  git(repo, "checkout", "-q", "-b", "feature");
  write(join(repo, "f.txt"), "función\n");
  git(repo, "add", "f.txt");
  git(repo, "commit", "-q", "-m", "Añade función");
  fixture.featureTip = git(repo, "rev-parse", "HEAD");
  git(repo, "checkout", "-q", "main");
  write(join(repo, "b.txt"), "b\n");
  git(repo, "add", "b.txt");
  git(repo, "commit", "-q", "-m", "Cambio en main");
  git(repo, "merge", "-q", "--no-ff", "feature", "-m", "Integra feature");
  fixture.mergeHash = git(repo, "rev-parse", "HEAD");
  git(repo, "tag", "-a", "v1.0", "-m", "Versión 1.0");
  git(repo, "tag", "ligera", fixture.firstHash);
  git(repo, "remote", "add", "origin", join(base, "origin.git"));
  git(repo, "push", "-q", "-u", "origin", "main", "feature");
  // Two pairs of branches whose change to a.txt conflicts: a merge of one pair and a rebase of
  // the other stop in hidden worktrees, neither branch being checked out.
  for (const [branch, line] of [["lado-a", "A"], ["lado-b", "B"], ["lado-c", "C"], ["lado-d", "D"]]) {
    git(repo, "branch", branch, "main");
    git(repo, "checkout", "-q", branch);
    write(join(repo, "a.txt"), `uno\n${line}\ntres\n`);
    git(repo, "commit", "-q", "-am", `Cambio ${line}`);
    git(repo, "checkout", "-q", "main");
  }
  linked = join(base, "enlazado");
  git(repo, "worktree", "add", "-q", "-b", "otra", linked, "main");
  linked = realpathSync(linked);
  write(join(repo, "a.txt"), "uno\nguardado\ntres\n");
  git(repo, "stash", "push", "-q", "-m", "guardado");
  write(join(repo, "nuevo.txt"), "preparado\n");
  git(repo, "add", "nuevo.txt");
  write(join(repo, "a.txt"), "uno\nDOS\ntres\n");
}

beforeAll(() => {
  if (!existsSync(INVOKE))
    throw new Error(`${INVOKE} is missing: build the backend first (./scripts/build.sh builds it; scripts/test.sh builds before Vitest runs).`);
  base = realpathSync(mkdtempSync(join(tmpdir(), "tarnwick-contract-")));
  buildRepository();
  const at = { repoPath: repo };
  const reads: [string, Record<string, unknown>][] = [
    ["inspect_repository", { path: repo }],
    ["list_history", at],
    ["list_newest_history", at],
    ["list_branches", at],
    ["list_remote_branches", at],
    ["list_tags", at],
    ["list_stashes", at],
    ["list_remotes", at],
    ["list_worktrees", at],
    ["list_lock_files", at],
    ["get_commit_detail", { ...at, commitHash: fixture.mergeHash }],
    ["get_file_diff", { ...at, filePath: "a.txt", oldPath: null }],
    ["get_file_preview", { ...at, filePath: "logo.svg", oldPath: null, source: "unstaged", commitHash: null, parentHash: null }],
    ["get_commit_file_diff", { ...at, commitHash: fixture.featureTip, filePath: "f.txt", parentHash: null, oldPath: null }],
    ["compare_branches", { ...at, leftBranch: "main", rightBranch: "lado-a" }],
    ["compare_commits", { ...at, leftCommit: fixture.firstHash, rightCommit: fixture.mergeHash }],
    ["resolve_tag_target", { ...at, branchName: "feature" }],
    ["resolve_commit_tag_target", { ...at, commitHash: fixture.featureTip }],
    ["inspect_worktree_removal", { ...at, path: linked }],
    ["preview_merge", { ...at, sourceBranch: "lado-a", targetBranch: "lado-b", strategy: null }],
    ["preview_fast_forward_branch", { ...at, sourceBranch: "main", targetBranch: "feature" }],
    ["preview_rebase", { ...at, sourceBranch: "lado-c", baseBranch: "lado-d" }],
    ["preview_interactive_rebase", { ...at, sourceBranch: "lado-c", baseBranch: "lado-d" }],
    ["get_rebase_push_state", at],
    ["get_global_commit_identity", {}],
    ["get_git_environment", {}],
    ["list_terminal_shells", {}],
    ["detect_external_editors", {}],
    ["list_saved_repositories", {}],
  ];
  const first = invoke(reads);
  reads.forEach(([name], index) => answers.set(name, okOf(name, first[index])));

  // The stopped merge and rebase, then what is read of them.
  const starts = invoke([
    ["merge_branches", { ...at, sourceBranch: "lado-a", targetBranch: "lado-b", strategy: null }],
    ["rebase_branches", { ...at, sourceBranch: "lado-c", baseBranch: "lado-d" }],
    ["get_pending_merge", at],
    ["get_pending_rebase", at],
  ]);
  answers.set("merge_branches", okOf("merge_branches", starts[0]));
  answers.set("rebase_branches", okOf("rebase_branches", starts[1]));
  answers.set("get_pending_merge", okOf("get_pending_merge", starts[2]));
  answers.set("get_pending_rebase", okOf("get_pending_rebase", starts[3]));
  fixture.mergeWorktree = readMergeOperation(answers.get("get_pending_merge"))?.temporaryWorktreePath ?? "";
  fixture.rebaseWorktree = readRebaseOperation(answers.get("get_pending_rebase"))?.temporaryWorktreePath ?? "";
  const inside = invoke([
    ["get_conflict_versions", { repoPath: fixture.mergeWorktree, filePath: "a.txt" }],
    ["inspect_repository", { path: fixture.rebaseWorktree }],
    // Last: main is level with origin/main, so the pull brings nothing and changes nothing read above.
    ["pull_repository", at],
  ]);
  answers.set("get_conflict_versions", okOf("get_conflict_versions", inside[0]));
  answers.set("inspect_repository (hidden worktree)", okOf("inspect_repository", inside[1]));
  answers.set("pull_repository", okOf("pull_repository", inside[2]));
}, 120_000);

afterAll(() => {
  if (base !== "") rmSync(base, { recursive: true, force: true });
});

const answer = (name: string): unknown => answers.get(name);

// Each command with the reader its client uses and what the fixture makes the answer hold.
const CASES: [command: string, check: () => void][] = [
  [
    "inspect_repository",
    () => {
      const status = readRepositoryStatus(answer("inspect_repository"));
      expect(status).toMatchObject({ root: repo, name: "repo", branch: "main", upstream: "origin/main", ahead: 0, behind: 0, clean: false });
      expect(status.files).toEqual(
        expect.arrayContaining([
          expect.objectContaining({ path: "a.txt", indexStatus: ".", worktreeStatus: "M", kind: "modified" }),
          expect.objectContaining({ path: "nuevo.txt", indexStatus: "A", worktreeStatus: ".", kind: "added" }),
        ]),
      );
      const hidden = readRepositoryStatus(answer("inspect_repository (hidden worktree)"));
      expect(hidden.rebaseInProgress).toBe(true);
    },
  ],
  [
    "list_history",
    () => {
      const history = readHistory(answer("list_history"));
      const merge = history.find((entry) => entry.hash === fixture.mergeHash);
      expect(merge).toMatchObject({ subject: "Integra feature", authorName: "Ana Prueba", authorEmail: "ana@example.com" });
      expect(merge?.parents).toHaveLength(2);
      expect(merge?.refs.join(" ")).toContain("v1.0");
      expect(history.map((entry) => entry.subject)).toEqual(expect.arrayContaining(["Añade función", "Primer commit", "Cambio A"]));
    },
  ],
  [
    "list_newest_history",
    () => {
      // The client reads `entries` with the history's reader and `complete` as a flag.
      const value = answer("list_newest_history") as { entries?: unknown; complete?: unknown };
      expect(typeof value.complete).toBe("boolean");
      expect(readHistory(value.entries).map((entry) => entry.hash)).toContain(fixture.mergeHash);
    },
  ],
  [
    "list_branches",
    () => {
      const branches = readBranches(answer("list_branches"));
      expect(branches.map((branch) => branch.name).sort()).toEqual(["feature", "lado-a", "lado-b", "lado-c", "lado-d", "main", "otra"]);
      expect(branches.find((branch) => branch.name === "main")).toMatchObject({ current: true, upstream: "origin/main", ahead: 0, behind: 0, upstreamGone: false });
    },
  ],
  ["list_remote_branches", () => expect(readNames(answer("list_remote_branches"))).toEqual(expect.arrayContaining(["origin/main", "origin/feature"]))],
  [
    "list_tags",
    () => {
      const tags = readTags(answer("list_tags"));
      expect(tags.map((tag) => tag.name).sort()).toEqual(["ligera", "v1.0"]);
      expect(tags.find((tag) => tag.name === "v1.0")).toMatchObject({ commitHash: fixture.mergeHash, commitSubject: "Integra feature" });
      expect(readNames(answer("list_tags")).sort()).toEqual(["ligera", "v1.0"]);
    },
  ],
  ["list_stashes", () => expect(readStashes(answer("list_stashes"))).toEqual([{ reference: "stash@{0}", message: expect.stringContaining("guardado") as unknown }])],
  ["list_remotes", () => expect(readRemotes(answer("list_remotes"))).toEqual([{ name: "origin", fetchUrl: join(base, "origin.git"), pushUrl: join(base, "origin.git") }])],
  [
    "list_worktrees",
    () => {
      const worktrees = readWorktrees(answer("list_worktrees"));
      expect(worktrees.find((worktree) => worktree.isMain)).toMatchObject({ path: repo, branch: "main" });
      expect(worktrees.find((worktree) => worktree.path === linked)).toMatchObject({ branch: "otra", isMain: false, detached: false });
      expect(readNames(answer("list_worktrees"), ["path", "branch"])).toContain(linked);
    },
  ],
  ["list_lock_files", () => expect(readLockFiles(answer("list_lock_files"))).toEqual([])],
  [
    "get_commit_detail",
    () => {
      const detail = readCommitDetail(answer("get_commit_detail"));
      expect(detail).toMatchObject({ hash: fixture.mergeHash, subject: "Integra feature", authorName: "Ana Prueba" });
      expect(detail.parents).toHaveLength(2);
    },
  ],
  [
    "get_file_diff",
    () => {
      const diff = readFileDiff(answer("get_file_diff"));
      expect(diff.path).toBe("a.txt");
      expect(diff.unstaged).toContain("+DOS");
      expect(diff.unstaged).toContain("--- a/a.txt");
      expect(diff.staged).toBe("");
    },
  ],
  ["get_file_preview", () => expect(readFilePreview(answer("get_file_preview"))).toMatchObject({ mimeType: "image/svg+xml", kind: "image" })],
  [
    "get_commit_file_diff",
    () => {
      const diff = readCommitFileDiff(answer("get_commit_file_diff"));
      expect(diff).toMatchObject({ path: "f.txt", commitHash: fixture.featureTip });
      expect(diff.diff).toContain("+función");
    },
  ],
  [
    "compare_branches",
    () => {
      const comparison = readBranchComparison(answer("compare_branches"));
      expect(comparison).toMatchObject({ leftBranch: "main", rightBranch: "lado-a", leftOnlyCommits: 0, rightOnlyCommits: 1 });
      expect(comparison.files).toEqual([expect.objectContaining({ path: "a.txt" })]);
    },
  ],
  [
    "compare_commits",
    () => {
      const comparison = readBranchComparison(answer("compare_commits"));
      expect(comparison.files.map((file) => file.path).sort()).toEqual(["b.txt", "f.txt"]);
    },
  ],
  ["resolve_tag_target", () => expect(readTagTarget(answer("resolve_tag_target"))).toMatchObject({ commitHash: fixture.featureTip, subject: "Añade función" })],
  ["resolve_commit_tag_target", () => expect(readTagTarget(answer("resolve_commit_tag_target"))).toMatchObject({ commitHash: fixture.featureTip })],
  ["inspect_worktree_removal", () => expect(readWorktreeRemovalCheck(answer("inspect_worktree_removal"))).toMatchObject({ lostCommits: 0, ignoredFiles: [] })],
  [
    "preview_merge",
    () =>
      expect(readMergePreview(answer("preview_merge"))).toMatchObject({
        sourceBranch: "lado-a",
        targetBranch: "lado-b",
        workspaceBranch: "main",
        commitsToIntegrate: 1,
        requiresIsolatedWorktree: true,
      }),
  ],
  ["preview_fast_forward_branch", () => expect(readFastForwardPreview(answer("preview_fast_forward_branch"))).toMatchObject({ status: "fast-forward", canMerge: true })],
  [
    "preview_rebase",
    () => expect(readRebasePreview(answer("preview_rebase"))).toMatchObject({ sourceBranch: "lado-c", baseBranch: "lado-d", commitsToReapply: 1, requiresIsolatedWorktree: true }),
  ],
  [
    "preview_interactive_rebase",
    () => {
      const preview = readInteractivePreview(answer("preview_interactive_rebase"));
      expect(preview.preview).toMatchObject({ sourceBranch: "lado-c", baseBranch: "lado-d", canRebase: true });
      expect(preview.commits.map((commit) => commit.subject)).toEqual(["Cambio C"]);
    },
  ],
  ["get_rebase_push_state", () => expect(readRebasePushState(answer("get_rebase_push_state"))).toBeNull()],
  ["get_global_commit_identity", () => expect(readGlobalIdentity(answer("get_global_commit_identity"))).toMatchObject({ name: "Ana Prueba", email: "ana@example.com" })],
  [
    "get_git_environment",
    () => {
      expect(readGitEnvironment(answer("get_git_environment"))).toMatchObject({ installed: true, compatible: true });
      expect(readGitEngineEnvironment(answer("get_git_environment")).version).toMatch(/\d+\.\d+/);
    },
  ],
  ["list_terminal_shells", () => expect(Array.isArray(answer("list_terminal_shells")) && readShells(answer("list_terminal_shells"))).toBeTruthy()],
  ["detect_external_editors", () => expect(readExternalEditors(answer("detect_external_editors"))).toBeInstanceOf(Array)],
  ["list_saved_repositories", () => expect(readSavedRepositories(answer("list_saved_repositories"))).toEqual([])],
  [
    "merge_branches",
    () => {
      const result = readMergeResult(answer("merge_branches"));
      expect(result.status).toBe("conflicted");
      expect(result.operation).toMatchObject({ sourceBranch: "lado-a", targetBranch: "lado-b", isolated: true });
    },
  ],
  [
    "rebase_branches",
    () => {
      const result = readRebaseResult(answer("rebase_branches"));
      expect(result.status).toBe("conflicted");
      expect(result.operation).toMatchObject({ branchToRewrite: "lado-c", baseBranch: "lado-d", isolated: true });
    },
  ],
  [
    "get_pending_merge",
    () => expect(readMergeOperation(answer("get_pending_merge"))).toMatchObject({ sourceBranch: "lado-a", targetBranch: "lado-b", status: "conflicted", repositoryPath: repo }),
  ],
  [
    "get_pending_rebase",
    () => expect(readRebaseOperation(answer("get_pending_rebase"))).toMatchObject({ branchToRewrite: "lado-c", baseBranch: "lado-d", status: "conflicted", repositoryPath: repo }),
  ],
  ["pull_repository", () => expect(readPullResult(answer("pull_repository"))).toEqual({ output: "Already up to date.", integrated: false })],
  [
    "get_conflict_versions",
    () => expect(readConflictVersions(answer("get_conflict_versions"), "a.txt")).toMatchObject({ path: "a.txt", base: "uno\ndos\ntres\n", ours: "uno\nB\ntres\n", theirs: "uno\nA\ntres\n" }),
  ],
];

describe("the clients' readers on the backend's real answers", () => {
  it.each(CASES)("%s", (_command, check) => check());

  // A pending check answers "waiting" while a Git left running still works on the operation:
  // the real record with that status and its sentence reads as a waiting operation.
  it.each([
    ["get_pending_merge", readMergeOperation, "Git todavía está trabajando en este merge. Espera a que termine; después podrás continuarlo o abortarlo."],
    ["get_pending_rebase", readRebaseOperation, "Git todavía está trabajando en este rebase. Espera a que termine; después podrás continuarlo o abortarlo."],
  ] as const)("%s while Git still works", (command, reader, sentence) => {
    const waiting = { ...(answer(command) as Record<string, unknown>), status: "waiting", failureDetail: sentence };
    const operation = reader(waiting);
    expect(operation).toMatchObject({ status: "waiting", failureDetail: sentence });
    expect(waitsForGit(operation)).toBe(true);
    expect(waitsForGit(reader(answer(command)))).toBe(false);
  });

  it("reads every command of the table or says why it does not", () => {
    const read = new Set(CASES.map(([command]) => command));
    const leftOut = Object.values(LEFT_OUT).flat();
    const unaccounted = Object.keys(commandKeys).filter((command) => !read.has(command) && !leftOut.includes(command));
    expect(unaccounted).toEqual([]);
    expect(leftOut.filter((command) => read.has(command) || !(command in commandKeys))).toEqual([]);
  });
});
