import "./sync.css";

export { PublishBranchDialog } from "./PublishBranchDialog";
export { SyncBar } from "./SyncBar";
export { SyncProgressCard } from "./SyncProgressCard";
export type { SyncCard } from "./SyncProgressCard";
export { syncButtons } from "./buttons";
export type { SyncButton } from "./buttons";
export type { SyncAction } from "./messages";
export { useSync } from "./useSync";
export type { AutomaticFetchState, Sync, SyncInput } from "./useSync";
