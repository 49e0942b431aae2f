// One entry per backend command that maps its positional parameters straight
// onto argument keys. The type argument is the method's signature as callers
// see it; the key list must have exactly as many names as it has parameters.
// A key with a default is filled in when the caller leaves that parameter out.

import type { InteractiveRebaseStep, WorkspaceState } from "./types";

type Answer = Promise<unknown>;

export type GatewayMethod = (...args: never[]) => Answer;

export interface CommandEntry<F extends GatewayMethod> {
  readonly command: string;
  readonly keys: readonly string[];
  readonly defaults: Readonly<Record<string, unknown>>;
  /** Carries the method's signature for the type checker only. */
  readonly signature?: F;
}

type NamesOf<T extends readonly unknown[]> = { [I in keyof T]: string };
type KeysFor<F extends GatewayMethod> = NamesOf<Required<Parameters<F>>>;

function command<F extends GatewayMethod>(
  name: string,
  keys: KeysFor<F>,
  defaults: Readonly<Record<string, unknown>> = {},
): CommandEntry<F> {
  return { command: name, keys: keys as readonly string[], defaults };
}

export const commandTable = {
  // Repository reading
  inspectRepository: command<(path: string) => Answer>("inspect_repository", ["path"]),
  currentHead: command<(repoPath: string) => Answer>("current_head", ["repoPath"]),
  listHistory: command<(repoPath: string) => Answer>("list_history", ["repoPath"]),
  getCommitDetail: command<
    (repoPath: string, commitHash: string) => Answer
  >("get_commit_detail", ["repoPath", "commitHash"]),
  getCommitFileDiff: command<
    (repoPath: string, commitHash: string, filePath: string, parentHash?: string | null, oldPath?: string | null) => Answer
  >("get_commit_file_diff", ["repoPath", "commitHash", "filePath", "parentHash", "oldPath"], { parentHash: null, oldPath: null }),
  compareBranches: command<
    (repoPath: string, leftBranch: string, rightBranch: string) => Answer
  >("compare_branches", ["repoPath", "leftBranch", "rightBranch"]),
  compareCommits: command<
    (repoPath: string, leftCommit: string, rightCommit: string) => Answer
  >("compare_commits", ["repoPath", "leftCommit", "rightCommit"]),
  getFileDiff: command<
    (repoPath: string, filePath: string, oldPath?: string | null) => Answer
  >("get_file_diff", ["repoPath", "filePath", "oldPath"], { oldPath: null }),

  // Working tree, commits, stashes and conflicts
  abortCherryPick: command<(repoPath: string) => Answer>("abort_cherry_pick", ["repoPath"]),
  applyFileHunk: command<
    (repoPath: string, filePath: string, oldPath: string | null, patch: string, reverse?: boolean) => Answer
  >("apply_file_hunk", ["repoPath", "filePath", "oldPath", "patch", "reverse"], { reverse: false }),
  applyStash: command<
    (repoPath: string, reference: string) => Answer
  >("apply_stash", ["repoPath", "reference"]),
  changeRepositoryFolder: command<
    (repoPath: string, folderPath: string, action: string) => Answer
  >("change_repository_folder", ["repoPath", "folderPath", "action"]),
  cherryPickCommit: command<
    (repoPath: string, commitHash: string) => Answer
  >("cherry_pick_commit", ["repoPath", "commitHash"]),
  continueCherryPick: command<(repoPath: string) => Answer>("continue_cherry_pick", ["repoPath"]),
  createStash: command<
    (repoPath: string, message: string) => Answer
  >("create_stash", ["repoPath", "message"]),
  discardFile: command<
    (repoPath: string, filePath: string, oldPath?: string | null, kind?: string) => Answer
  >("discard_file", ["repoPath", "filePath", "oldPath", "kind"], { oldPath: null, kind: "modified" }),
  discardFileHunk: command<
    (repoPath: string, filePath: string, oldPath: string | null, patch: string) => Answer
  >("discard_file_hunk", ["repoPath", "filePath", "oldPath", "patch"]),
  dropStash: command<
    (repoPath: string, reference: string) => Answer
  >("drop_stash", ["repoPath", "reference"]),
  editCommitMessage: command<
    (repoPath: string, commitHash: string, message: string) => Answer
  >("edit_commit_message", ["repoPath", "commitHash", "message"]),
  getConflictVersions: command<
    (repoPath: string, filePath: string) => Answer
  >("get_conflict_versions", ["repoPath", "filePath"]),
  getGlobalCommitIdentity: command<() => Answer>("get_global_commit_identity", []),
  listStashes: command<(repoPath: string) => Answer>("list_stashes", ["repoPath"]),
  popStash: command<
    (repoPath: string, reference: string) => Answer
  >("pop_stash", ["repoPath", "reference"]),
  resetToCommit: command<
    (repoPath: string, commitHash: string, mode: string) => Answer
  >("reset_to_commit", ["repoPath", "commitHash", "mode"]),
  resolveConflict: command<
    (repoPath: string, filePath: string, side: string) => Answer
  >("resolve_conflict", ["repoPath", "filePath", "side"]),
  revertCommit: command<
    (repoPath: string, commitHash: string, mainline?: number | null) => Answer
  >("revert_commit", ["repoPath", "commitHash", "mainline"], { mainline: null }),
  saveGlobalCommitIdentity: command<
    (name: string, email: string) => Answer
  >("save_global_commit_identity", ["name", "email"]),
  stageFile: command<
    (repoPath: string, filePath: string, oldPath?: string | null) => Answer
  >("stage_file", ["repoPath", "filePath", "oldPath"], { oldPath: null }),
  unstageAllFiles: command<(repoPath: string) => Answer>("unstage_all_files", ["repoPath"]),
  unstageFile: command<
    (repoPath: string, filePath: string, oldPath?: string | null) => Answer
  >("unstage_file", ["repoPath", "filePath", "oldPath"], { oldPath: null }),
  writeConflictResult: command<
    (repoPath: string, filePath: string, content: string) => Answer
  >("write_conflict_result", ["repoPath", "filePath", "content"]),

  // Branches, tags, remotes, worktrees and synchronisation
  addRemote: command<
    (repoPath: string, name: string, url: string, pushUrl?: string | null) => Answer
  >("add_remote", ["repoPath", "name", "url", "pushUrl"], { pushUrl: null }),
  checkoutBranch: command<
    (repoPath: string, name: string) => Answer
  >("checkout_branch", ["repoPath", "name"]),
  checkoutRemoteBranch: command<
    (repoPath: string, remoteBranch: string) => Answer
  >("checkout_remote_branch", ["repoPath", "remoteBranch"]),
  createBranch: command<
    (repoPath: string, name: string, startPoint?: string | null) => Answer
  >("create_branch", ["repoPath", "name", "startPoint"], { startPoint: null }),
  createDetachedWorktree: command<
    (repoPath: string, path: string, commitHash: string) => Answer
  >("create_detached_worktree", ["repoPath", "path", "commitHash"]),
  createTag: command<
    (repoPath: string, name: string, message: string, targetCommitHash: string, annotated?: boolean) => Answer
  >("create_tag", ["repoPath", "name", "message", "targetCommitHash", "annotated"], { annotated: true }),
  createWorktree: command<
    (repoPath: string, path: string, branch: string, startPoint?: string | null, createBranch?: boolean) => Answer
  >("create_worktree", ["repoPath", "path", "branch", "startPoint", "createBranch"], { startPoint: null, createBranch: false }),
  deleteBranch: command<
    (repoPath: string, name: string) => Answer
  >("delete_branch", ["repoPath", "name"]),
  deleteRemote: command<
    (repoPath: string, name: string) => Answer
  >("delete_remote", ["repoPath", "name"]),
  deleteRemoteBranch: command<
    (repoPath: string, remoteName: string, branchName: string) => Answer
  >("delete_remote_branch", ["repoPath", "remoteName", "branchName"]),
  deleteTag: command<
    (repoPath: string, name: string) => Answer
  >("delete_tag", ["repoPath", "name"]),
  fetchRepository: command<(repoPath: string) => Answer>("fetch_repository", ["repoPath"]),
  listBranches: command<(repoPath: string) => Answer>("list_branches", ["repoPath"]),
  listRemoteBranches: command<(repoPath: string) => Answer>("list_remote_branches", ["repoPath"]),
  listRemotes: command<(repoPath: string) => Answer>("list_remotes", ["repoPath"]),
  listTags: command<(repoPath: string) => Answer>("list_tags", ["repoPath"]),
  listWorktrees: command<(repoPath: string) => Answer>("list_worktrees", ["repoPath"]),
  publishBranch: command<
    (repoPath: string, remoteName: string, branchName: string, upstream?: string | null) => Answer
  >("publish_branch", ["repoPath", "remoteName", "branchName", "upstream"], { upstream: null }),
  pullRepository: command<(repoPath: string) => Answer>("pull_repository", ["repoPath"]),
  pushRepository: command<(repoPath: string) => Answer>("push_repository", ["repoPath"]),
  pushTagRemote: command<
    (repoPath: string, remoteName: string, tagName: string) => Answer
  >("push_tag_remote", ["repoPath", "remoteName", "tagName"]),
  inspectWorktreeRemoval: command<
    (repoPath: string, path: string) => Answer
  >("inspect_worktree_removal", ["repoPath", "path"]),
  removeWorktree: command<
    (repoPath: string, path: string) => Answer
  >("remove_worktree", ["repoPath", "path"]),
  renameBranch: command<
    (repoPath: string, currentName: string, newName: string) => Answer
  >("rename_branch", ["repoPath", "currentName", "newName"]),
  resolveCommitTagTarget: command<
    (repoPath: string, commitHash: string) => Answer
  >("resolve_commit_tag_target", ["repoPath", "commitHash"]),
  resolveTagTarget: command<
    (repoPath: string, branchName?: string | null) => Answer
  >("resolve_tag_target", ["repoPath", "branchName"], { branchName: null }),
  setBranchUpstream: command<
    (repoPath: string, branchName: string, upstream: string) => Answer
  >("set_branch_upstream", ["repoPath", "branchName", "upstream"]),
  switchWorktreeBranch: command<
    (repoPath: string, path: string, branch: string) => Answer
  >("switch_worktree_branch", ["repoPath", "path", "branch"]),
  updateRemote: command<
    (repoPath: string, oldName: string, newName: string, fetchUrl: string | null, pushUrl: string | null) => Answer
  >("update_remote", ["repoPath", "oldName", "newName", "fetchUrl", "pushUrl"]),

  // Merges and rebases
  abortMerge: command<
    (repoPath: string, operationId?: string | null) => Answer
  >("abort_merge", ["repoPath", "operationId"], { operationId: null }),
  abortRebase: command<
    (repoPath: string, operationId?: string | null) => Answer
  >("abort_rebase", ["repoPath", "operationId"], { operationId: null }),
  cleanupMergeOperation: command<
    (repoPath: string, operationId: string) => Answer
  >("cleanup_merge_operation", ["repoPath", "operationId"]),
  cleanupRebaseOperation: command<
    (repoPath: string, operationId: string) => Answer
  >("cleanup_rebase_operation", ["repoPath", "operationId"]),
  continueMerge: command<
    (repoPath: string, operationId?: string | null) => Answer
  >("continue_merge", ["repoPath", "operationId"], { operationId: null }),
  continueRebase: command<
    (repoPath: string, operationId?: string | null) => Answer
  >("continue_rebase", ["repoPath", "operationId"], { operationId: null }),
  fastForwardBranch: command<
    (repoPath: string, sourceBranch: string, targetBranch: string) => Answer
  >("fast_forward_branch", ["repoPath", "sourceBranch", "targetBranch"]),
  forcePushRebase: command<(repoPath: string) => Answer>("force_push_rebase", ["repoPath"]),
  getPendingMerge: command<(repoPath: string) => Answer>("get_pending_merge", ["repoPath"]),
  getPendingRebase: command<(repoPath: string) => Answer>("get_pending_rebase", ["repoPath"]),
  getRebasePushState: command<(repoPath: string) => Answer>("get_rebase_push_state", ["repoPath"]),
  interactiveRebase: command<
    (repoPath: string, sourceBranch: string, baseBranch: string, plan: readonly InteractiveRebaseStep[]) => Answer
  >("interactive_rebase", ["repoPath", "sourceBranch", "baseBranch", "plan"]),
  mergeBranches: command<
    (repoPath: string, sourceBranch: string, targetBranch: string, strategy?: string | null) => Answer
  >("merge_branches", ["repoPath", "sourceBranch", "targetBranch", "strategy"], { strategy: "automatic" }),
  previewFastForwardBranch: command<
    (repoPath: string, sourceBranch: string, targetBranch: string) => Answer
  >("preview_fast_forward_branch", ["repoPath", "sourceBranch", "targetBranch"]),
  previewInteractiveRebase: command<
    (repoPath: string, sourceBranch: string, baseBranch: string) => Answer
  >("preview_interactive_rebase", ["repoPath", "sourceBranch", "baseBranch"]),
  previewMerge: command<
    (repoPath: string, sourceBranch: string, targetBranch: string, strategy?: string | null) => Answer
  >("preview_merge", ["repoPath", "sourceBranch", "targetBranch", "strategy"], { strategy: "automatic" }),
  previewRebase: command<
    (repoPath: string, sourceBranch: string, baseBranch: string) => Answer
  >("preview_rebase", ["repoPath", "sourceBranch", "baseBranch"]),
  rebaseBranches: command<
    (repoPath: string, sourceBranch: string, baseBranch: string) => Answer
  >("rebase_branches", ["repoPath", "sourceBranch", "baseBranch"]),
  skipRebase: command<
    (repoPath: string, operationId?: string | null) => Answer
  >("skip_rebase", ["repoPath", "operationId"], { operationId: null }),

  // Workspace, saved repositories and watching
  forgetRepository: command<(path: string) => Answer>("forget_repository", ["path"]),
  listSavedRepositories: command<() => Answer>("list_saved_repositories", []),
  loadWorkspaceState: command<() => Answer>("load_workspace_state", []),
  rememberRepository: command<
    (path: string, name: string) => Answer
  >("remember_repository", ["path", "name"]),
  saveWorkspaceState: command<(state: WorkspaceState) => Answer>("save_workspace_state", ["state"]),
  startRepositoryWatcher: command<
    (repoPath: string) => Answer
  >("start_repository_watcher", ["repoPath"]),
  stopRepositoryWatcher: command<
    (repoPath: string | null) => Answer
  >("stop_repository_watcher", ["repoPath"]),

  // Terminal, editors and the Git installation
  closeTerminalSession: command<
    (sessionId: string) => Answer
  >("close_terminal_session", ["sessionId"]),
  detectExternalEditors: command<() => Answer>("detect_external_editors", []),
  executeTerminalCommand: command<
    (sessionId: string, command: string) => Answer
  >("execute_terminal_command", ["sessionId", "command"]),
  gitEnvironment: command<() => Answer>("get_git_environment", []),
  gitVersion: command<() => Answer>("git_version", []),
  installGitEngine: command<() => Answer>("install_git_engine", []),
  interruptTerminalCommand: command<
    (sessionId: string) => Answer
  >("interrupt_terminal_command", ["sessionId"]),
  listTerminalShells: command<() => Answer>("list_terminal_shells", []),
  openRepositoryFile: command<
    (repoPath: string, filePath: string, showInFolder?: boolean) => Answer
  >("open_repository_file", ["repoPath", "filePath", "showInFolder"], { showInFolder: false }),
  openRepositoryFolder: command<
    (repoPath: string) => Answer
  >("open_repository_folder", ["repoPath"]),
  openRepositoryInEditor: command<
    (repoPath: string, editorPath: string) => Answer
  >("open_repository_in_editor", ["repoPath", "editorPath"]),
  runTerminalCommand: command<
    (repoPath: string, command: string) => Answer
  >("run_terminal_command", ["repoPath", "command"]),
  startTerminalSession: command<
    (repoPath: string, shellId?: string | null) => Answer
  >("start_terminal_session", ["repoPath", "shellId"], { shellId: null }),

  // Sign-in broker
  oauthBrokerConfigured: command<() => Answer>("oauth_broker_configured", []),

  // GitHub
  githubAuthBegin: command<(flowId: string) => Answer>("github_auth_begin", ["flowId"]),
  githubAuthCancel: command<(flowId: string) => Answer>("github_auth_cancel", ["flowId"]),
  githubAuthPoll: command<(flowId: string) => Answer>("github_auth_poll", ["flowId"]),
  githubAuthStatus: command<() => Answer>("github_auth_status", []),
  githubCreatePullRequest: command<
    (owner: string, repository: string, headBranch: string, baseBranch: string, title: string, body: string, draft: boolean) => Answer
  >("github_create_pull_request", ["owner", "repository", "headBranch", "baseBranch", "title", "body", "draft"]),
  githubCreateRepository: command<
    (name: string, description: string, isPrivate: boolean, initializeReadme: boolean, gitignoreTemplate: string | null, licenseTemplate: string | null) => Answer
  >("github_create_repository", ["name", "description", "isPrivate", "initializeReadme", "gitignoreTemplate", "licenseTemplate"]),
  githubDisconnect: command<() => Answer>("github_disconnect", []),
  githubForkRepository: command<
    (owner: string, repository: string, organization?: string | null) => Answer
  >("github_fork_repository", ["owner", "repository", "organization"], { organization: null }),
  githubGetPullRequest: command<
    (owner: string, repository: string, pullNumber: number) => Answer
  >("github_get_pull_request", ["owner", "repository", "pullNumber"]),
  githubGetRepository: command<
    (owner: string, repository: string) => Answer
  >("github_get_repository", ["owner", "repository"]),
  githubListBranches: command<
    (owner: string, repository: string) => Answer
  >("github_list_branches", ["owner", "repository"]),
  githubListCheckRuns: command<
    (owner: string, repository: string, commitSha: string) => Answer
  >("github_list_check_runs", ["owner", "repository", "commitSha"]),
  githubListIssueComments: command<
    (owner: string, repository: string, pullNumber: number) => Answer
  >("github_list_issue_comments", ["owner", "repository", "pullNumber"]),
  githubListOrganizations: command<() => Answer>("github_list_organizations", []),
  githubListPullRequests: command<
    (owner: string, repository: string, state: string) => Answer
  >("github_list_pull_requests", ["owner", "repository", "state"]),
  githubListRepositories: command<() => Answer>("github_list_repositories", []),
  githubListRepositoryCreationOptions: command<
    () => Answer
  >("github_list_repository_creation_options", []),
  githubListReviewComments: command<
    (owner: string, repository: string, pullNumber: number) => Answer
  >("github_list_review_comments", ["owner", "repository", "pullNumber"]),

  // GitLab
  gitlabAuthBegin: command<(flowId: string) => Answer>("gitlab_auth_begin", ["flowId"]),
  gitlabAuthCancel: command<(flowId: string) => Answer>("gitlab_auth_cancel", ["flowId"]),
  gitlabAuthDisconnect: command<() => Answer>("gitlab_auth_disconnect", []),
  gitlabAuthPoll: command<(flowId: string) => Answer>("gitlab_auth_poll", ["flowId"]),
  gitlabAuthStatus: command<() => Answer>("gitlab_auth_status", []),
  gitlabGetUserProfile: command<(userId: string) => Answer>("gitlab_get_user_profile", ["userId"]),
  gitlabListProjectCreationOptions: command<
    () => Answer
  >("gitlab_list_project_creation_options", []),
  gitlabListProjects: command<() => Answer>("gitlab_list_projects", []),

  // Bitbucket
  bitbucketAuthBegin: command<(flowId: string) => Answer>("bitbucket_auth_begin", ["flowId"]),
  bitbucketAuthCancel: command<(flowId: string) => Answer>("bitbucket_auth_cancel", ["flowId"]),
  bitbucketAuthDisconnect: command<() => Answer>("bitbucket_auth_disconnect", []),
  bitbucketAuthPoll: command<(flowId: string) => Answer>("bitbucket_auth_poll", ["flowId"]),
  bitbucketAuthStatus: command<() => Answer>("bitbucket_auth_status", []),
  bitbucketCreateRepository: command<
    (workspace: string, projectKey: string | null, name: string, description: string, isPrivate: boolean, initializeReadme: boolean, gitignoreTemplate: string | null, licenseTemplate: string | null, licenseYear: number, copyrightHolder: string | null) => Answer
  >("bitbucket_create_repository", ["workspace", "projectKey", "name", "description", "isPrivate", "initializeReadme", "gitignoreTemplate", "licenseTemplate", "licenseYear", "copyrightHolder"]),
  bitbucketCurrentCommitIdentity: command<() => Answer>("bitbucket_current_commit_identity", []),
  bitbucketGetCommitAuthorProfile: command<
    (repoPath: string, commitHash: string) => Answer
  >("bitbucket_get_commit_author_profile", ["repoPath", "commitHash"]),
  bitbucketListRepositories: command<() => Answer>("bitbucket_list_repositories", []),
  bitbucketListWorkspaces: command<() => Answer>("bitbucket_list_workspaces", []),

  // Updates
  checkForUpdate: command<(timeoutMs: number) => Answer>("check_for_update", ["timeoutMs"]),
  downloadAndInstallUpdate: command<(rid: number) => Answer>("download_and_install_update", ["rid"]),
  closeUpdate: command<(rid: number) => Answer>("close_update", ["rid"]),
  restartAfterUpdate: command<() => Answer>("restart_after_update", []),
} as const;

export type CommandTable = typeof commandTable;

export type TableMethods = {
  [K in keyof CommandTable]: CommandTable[K] extends CommandEntry<infer F> ? F : never;
};
