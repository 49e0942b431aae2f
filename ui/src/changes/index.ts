import "./changes.css";

export { ChangesPanel } from "./ChangesPanel";
export type { ChangesPanelProps } from "./ChangesPanel";
export type { ReviewTarget } from "./ReviewPane";
export { LocalDiffWindow } from "./LocalDiffWindow";
export type { LocalDiffWindowProps } from "./LocalDiffWindow";
export { WorkingTreePanel } from "./WorkingTreePanel";
export type { WorkingTreePanelProps } from "./WorkingTreePanel";
export { useCommitActions } from "./commitActions/useCommitActions";
export type { CommitActions, CommitActionsOptions } from "./commitActions/useCommitActions";
