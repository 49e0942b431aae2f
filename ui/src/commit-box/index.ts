import "./commit-box.css";

export { CommitBox } from "./CommitBox";
export type { CommitBoxProps } from "./CommitBox";
export { useCommitMessage } from "./message";
export { useCommitInProgress } from "./progress";
