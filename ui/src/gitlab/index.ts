// GitLab in the interface: the creation panel of the repository-creation dialog.

export { GitLabCreationPanel, GitLabDestinationTip, type GitLabCreationPanelProps } from "./GitLabCreationPanel";
