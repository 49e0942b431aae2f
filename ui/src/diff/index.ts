import "./diff.css";

export { DiffViewer, DiffLoading } from "./DiffViewer";
export type { DiffMode, DiffViewerProps, LineSelection } from "./DiffViewer";
export { LocalDiffViewer, useLocalFileDiff, shownPart } from "./LocalDiffViewer";
export type { FileDiff, LocalDiffViewerProps, LocalFileDiffState, LocalPart } from "./LocalDiffViewer";
export { DiffModal } from "./DiffModal";
export type { DiffModalProps } from "./DiffModal";
export * from "./parse";
