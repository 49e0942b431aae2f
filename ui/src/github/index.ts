export { GitHubCreationPanel, GitHubDestinationTip, type GitHubCreationPanelProps } from "./GitHubCreationPanel";
export type { GitHubClone } from "./useGitHubCreation";
