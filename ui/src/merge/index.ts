import "./merge.css";

export { BranchIntegrationChooser } from "./BranchIntegrationChooser";
export type { BranchIntegrationChooserProps } from "./BranchIntegrationChooser";
export { MergeBranchSelect } from "./MergeBranchSelect";
export { MergeDialog, canSubmitMerge } from "./MergeDialog";
export type { MergeDialogProps } from "./MergeDialog";
export { MergePreviewSummary } from "./MergePreviewSummary";
export { mergeCommandText, mergeProblemKey } from "./mergeText";
export { useMergeFlow } from "./useMergeFlow";
export type { MergeFlow, MergeFlowInput, MergeFlowState } from "./useMergeFlow";
