import "./changes.css";

export { ChangesPanel } from "./ChangesPanel";
export type { ChangesPanelProps } from "./ChangesPanel";
export { buildPartialHunkPatch, splitDiffHunks } from "./patch/hunks";
export type { HunkLine, HunkLineKind, HunkPatch, PatchDirection } from "./patch/hunks";
export { selectedIn, toggleLine } from "./patch/selection";
export type { LineSelection } from "./patch/selection";
