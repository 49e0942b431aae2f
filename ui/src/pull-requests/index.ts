export { detectGitHubRemote, githubRepositoryOf, repositoryKeyOf, type GitHubRemoteTarget } from "./githubRemote";
export { usePullRequestSection, type PullRequestSectionParts } from "./PullRequestSection";
export type { PullRequestDialogMode, PullRequestDialogProps } from "./PullRequestDialog";

/** The dialog's code, loaded on first use. */
export const loadPullRequestDialog = () => import("./PullRequestDialog").then((module) => ({ default: module.PullRequestDialog }));
