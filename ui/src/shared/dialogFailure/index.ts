import "./dialogFailure.css";

export { DialogFailure } from "./DialogFailure";
export type { DialogFailureProps } from "./DialogFailure";
export { useDialogNotices } from "./useDialogNotices";
export type { DialogNotice, DialogNotices } from "./useDialogNotices";
export { useIntoView } from "./useIntoView";
