import "./commit-box.css";

export { CommitBox } from "./CommitBox";
export type { CommitBoxProps } from "./CommitBox";
export { useCommitMessage } from "./message";
export { isCommitInProgress, useCommitInProgress, useCommitPushRunning } from "./progress";
export { INCOMPLETE_IDENTITY, OPEN_IDENTITY } from "./identityTexts";
