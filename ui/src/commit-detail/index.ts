import "./commit-detail.css";

export { CommitDetailPanel } from "./CommitDetailPanel";
export type { CommitDetail, CommitDetailPanelProps, CommitFileDiff } from "./CommitDetailPanel";
export { CommitDiffModal } from "./CommitDiffModal";
export type { CommitDiffModalProps } from "./CommitDiffModal";
export { useCommitDetailState } from "./useCommitDetailState";
export type { CommitDetailState, CommitDetailStateInput, CommitDiffState, DiffCommit, MessageEdit } from "./useCommitDetailState";
export { ComparisonView, useComparison } from "./ComparisonView";
export type { BranchComparison, ComparisonState, ComparisonViewProps } from "./ComparisonView";
export { CommitFileTree, StatusBadge } from "./CommitFileTree";
export * from "./fileTree";
