import "./home.css";

export { HomeView, RECENT_LIMIT } from "./HomeView";
export type { HomeViewProps } from "./HomeView";
export { ActionInfo } from "./ActionInfo";
export { RepositoryActionModal } from "./RepositoryActionModal";
export { RepositoryChooser } from "./RepositoryChooser";
export { formatLastOpened } from "./formatLastOpened";
export { CloneDialog } from "./CloneDialog";
export type { CloneDialogProps } from "./CloneDialog";
export { useCloneFlow } from "./useCloneFlow";
export type { CloneRequest } from "./useCloneFlow";
