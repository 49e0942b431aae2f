// Bitbucket in the interface: the creation panel of the repository-creation dialog.

export { BitbucketCreationPanel, BitbucketDestinationTip, type BitbucketCreationPanelProps } from "./BitbucketCreationPanel";
