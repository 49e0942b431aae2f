import "./commit-detail.css";

export { CommitDetailPanel, readCommitDetail, readCommitFileDiff } from "./CommitDetailPanel";
export type { CommitDetail, CommitDetailPanelProps, CommitFileDiff } from "./CommitDetailPanel";
export { ComparisonView, useComparison, readBranchComparison } from "./ComparisonView";
export type { BranchComparison, ComparisonState, ComparisonViewProps } from "./ComparisonView";
export { CommitFileTree, StatusBadge } from "./CommitFileTree";
export * from "./fileTree";
