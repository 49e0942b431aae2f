import "./stashes.css";

export { filterStashes, StashesView } from "./StashesView";
export type { StashesViewProps } from "./StashesView";
export { StashSidebarList } from "./StashSidebarList";
export type { StashSidebarListProps } from "./StashSidebarList";
