export { GitHubCreationPanel, GitHubDestinationTip, type GitHubCreationPanelProps } from "./GitHubCreationPanel";
export type { GitHubCloneRequest } from "./useGitHubCreation";
