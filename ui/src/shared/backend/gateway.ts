// The interface's single way to reach backend commands: one method per
// command, positional parameters in the command's argument order, each sent
// under its argument key. The gateway keeps no state and caches nothing.

import { invoke, type JsonArgs } from "../bridge";
import { commandTable, type CommandEntry, type GatewayMethod, type TableMethods } from "./commands";
import type {
  CloneOptions,
  CommitIdentity,
  FilePreviewRequest,
  GitlabProjectRequest,
  InitRepositoryOptions,
  WorkspaceSnapshot,
} from "./types";

/** Methods whose arguments do not map one to one onto their parameters. */
export interface ComposedMethods {
  commitChanges(repoPath: string, message: string, identity: CommitIdentity): Promise<unknown>;
  getFilePreview(request: FilePreviewRequest): Promise<unknown>;
  gitlabCreateProject(request: GitlabProjectRequest): Promise<unknown>;
  initRepository(destination: string, options: InitRepositoryOptions): Promise<unknown>;
  cloneRepository(
    url: string,
    destination: string,
    repositoryName: string,
    options: CloneOptions,
  ): Promise<unknown>;
  gitlabCloneRepository(
    url: string,
    destination: string,
    repositoryName: string,
    options: CloneOptions,
  ): Promise<unknown>;
  bitbucketCloneRepository(
    url: string,
    destination: string,
    repositoryName: string,
    options: CloneOptions,
  ): Promise<unknown>;
  /** Reads the six lists of a repository together; rejects with the first failure. */
  loadWorkspace(repoPath: string): Promise<WorkspaceSnapshot>;
}

export type BackendGateway = TableMethods & ComposedMethods;

function argumentsFor(entry: CommandEntry<GatewayMethod>, values: readonly unknown[]): JsonArgs {
  const args: JsonArgs = {};
  entry.keys.forEach((key, index) => {
    const value = values[index];
    if (value !== undefined) {
      args[key] = value;
    } else if (Object.hasOwn(entry.defaults, key)) {
      args[key] = entry.defaults[key];
    }
  });
  return args;
}

function tableMethods(): TableMethods {
  const methods: Record<string, GatewayMethod> = {};
  for (const [method, entry] of Object.entries(commandTable)) {
    methods[method] = (...values: unknown[]) => invoke(entry.command, argumentsFor(entry, values));
  }
  return methods as TableMethods;
}

function cloneWith(command: string) {
  return (url: string, destination: string, repositoryName: string, options: CloneOptions) =>
    invoke(command, { url, destination, repositoryName, ...options });
}

function createBackendGateway(): BackendGateway {
  const table = tableMethods();
  return {
    ...table,
    commitChanges: (repoPath, message, identity) =>
      invoke("commit_changes", {
        repoPath,
        message,
        identityName: identity.name,
        identityEmail: identity.email,
      }),
    getFilePreview: (request) =>
      invoke("get_file_preview", {
        ...request,
        oldPath: request.oldPath ?? null,
        commitHash: request.commitHash ?? null,
        parentHash: request.parentHash ?? null,
      }),
    gitlabCreateProject: (request) => invoke("gitlab_create_project", { ...request }),
    initRepository: (destination, options) =>
      invoke("init_repository", { destination, ...options }),
    cloneRepository: cloneWith("clone_repository"),
    gitlabCloneRepository: cloneWith("gitlab_clone_repository"),
    bitbucketCloneRepository: cloneWith("bitbucket_clone_repository"),
    loadWorkspace: async (repoPath) => {
      const [branches, remoteBranches, history, stashes, tags, remotes] = await Promise.all([
        table.listBranches(repoPath),
        table.listRemoteBranches(repoPath),
        table.listHistory(repoPath),
        table.listStashes(repoPath),
        table.listTags(repoPath),
        table.listRemotes(repoPath),
      ]);
      return { branches, remoteBranches, history, stashes, tags, remotes };
    },
  };
}

export const BackendGateway: BackendGateway = createBackendGateway();
