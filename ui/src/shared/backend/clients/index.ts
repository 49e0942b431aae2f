// One client per area: each calls its commands, reads the answers once and
// hands the screens models. Screens reach the backend only through these.

export * from "./commits";
export { conflictClient, readConflictVersions, type ConflictClient, type ConflictVersions } from "./conflicts";
export * from "./diffs";
export * from "./identity";
export { localDataClient } from "./localData";
export * from "./providers";
export { repositoriesClient } from "./repositories";
export { repositoryClient } from "./repository";
export * from "./settings";
export { readLockFiles, lockClient, type LockFileState } from "./locks";
export { readStashes, stashClient, type StashEntry } from "./stashes";
export { workingTreeClient } from "./workingTree";
export { mergeClient, readMergeOperation, readMergePreview, readMergeResult } from "./merge";
export type { MergeClient, MergeOperation, MergeOperationResult, MergePreview, MergeStrategyWord } from "./merge";
export * from "./rebase";
export { readCommandResult, readSessionInfo, terminalClient, type TerminalClient, type TerminalCommandResult, type TerminalSessionInfo } from "./terminal";
export * from "./desktop";
export { readUpdateOffer, readUpdateProgress, updatesClient, type UpdateOffer, type UpdateProgressEvent, type UpdatesClient } from "./updates";
export * from "./accounts";
export * from "./gitlab";
export * from "./bitbucket";
export { githubClient, UNREADABLE_GITHUB_ANSWER, type GitHubClient, type GitHubCheckRun, type GitHubPullRequest, type GitHubRepository, type PullRequestComment } from "./github";
