import "./stashes.css";

export { filterStashes, StashesView } from "./StashesView";
export type { StashesViewProps } from "./StashesView";
