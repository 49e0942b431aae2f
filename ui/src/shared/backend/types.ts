// Records that the screens hand to the backend. Answers stay `unknown` here;
// each screen narrows the ones it reads.

/** The name and e-mail a commit is made with. */
export interface CommitIdentity {
  name: string;
  email: string;
}

/** Which file, side and revisions a preview is read from. */
export interface FilePreviewRequest {
  repoPath: string;
  filePath: string;
  oldPath?: string | null;
  source: string;
  commitHash?: string | null;
  parentHash?: string | null;
}

/** The form of a new local repository; sent beside its destination folder. */
export interface InitRepositoryOptions {
  repositoryName: string;
  initialBranchName: string;
  includeReadme: boolean;
  gitignoreTemplate: string | null;
  licenseTemplate: string | null;
  licenseYear: number;
  copyrightHolder: string | null;
}

export interface CloneOptions {
  shallow: boolean;
  sparse: boolean;
}

export interface GitlabProjectRequest {
  name: string;
  path: string;
  description: string;
  visibility: string;
  initializeReadme: boolean;
  defaultBranch: string;
  namespaceId: number | null;
  gitignoreTemplate: string | null;
  licenseTemplate: string | null;
  enableSast: boolean;
  enableSecretDetection: boolean;
}

/** One line of an interactive rebase plan. */
export interface InteractiveRebaseStep {
  hash: string;
  action: string;
  message?: string;
}

/** The saved open tabs and interface preferences. */
export type WorkspaceState = Record<string, unknown>;

/** Everything the repository screen needs on opening, read at once. */
export interface WorkspaceSnapshot {
  branches: unknown;
  remoteBranches: unknown;
  history: unknown;
  stashes: unknown;
  tags: unknown;
  remotes: unknown;
}
