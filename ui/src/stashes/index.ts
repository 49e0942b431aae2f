import "./stashes.css";

export { filterStashes, readStashes, StashesView } from "./StashesView";
export type { StashEntry, StashesViewProps } from "./StashesView";
