import "./home.css";

export { HomeView, RECENT_LIMIT } from "./HomeView";
export type { HomeViewProps } from "./HomeView";
export { ActionInfo } from "./ActionInfo";
export { RepositoryActionModal } from "./RepositoryActionModal";
export { RepositoryChooser } from "./RepositoryChooser";
export { formatLastOpened } from "./formatLastOpened";
