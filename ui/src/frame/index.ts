import "./frame.css";

export { RepositoryLoadingOverlay } from "./RepositoryLoadingOverlay";
export type { LoadingOverlayState } from "./RepositoryLoadingOverlay";
export { TabStrip } from "./TabStrip";
export { TopBar } from "./TopBar";
export { Workspace } from "./Workspace";
export type { SidebarList } from "./Workspace";
export * from "./workspaceState";
