import "./commit-box.css";

export { CommitBox } from "./CommitBox";
export type { CommitBoxProps } from "./CommitBox";
export { setCommitMessage, useCommitMessage } from "./message";
export { isCommitInProgress, setCommitInProgress, useCommitInProgress } from "./progress";
