import "./conflicts.css";

export { ConflictDialog, readConflictVersions } from "./ConflictDialog";
export type { ConflictContext, ConflictDialogProps, ConflictVersions } from "./ConflictDialog";
