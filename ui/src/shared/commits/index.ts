import "./commits.css";

export * from "./refs";
export * from "./format";
export { ReferenceChip, ReferenceChips } from "./ReferenceChips";
export type { ReferenceChipsProps } from "./ReferenceChips";
export { CommitAuthorAvatar, authorAccount, authorInitials, BITBUCKET_AUTH_EVENT } from "./CommitAuthorAvatar";
export type { AvatarProvider, CommitAuthorAvatarProps } from "./CommitAuthorAvatar";
export * from "./selection";
export { copyCommitHash, copyText } from "./copy";
