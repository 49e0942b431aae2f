import "./history.css";

export { HistoryView, HistorySkeleton, showsCommitBrowser } from "./HistoryView";
export type { CommitGraphPreferences, HistoryComparison, HistoryCommitActions, HistoryViewProps } from "./HistoryView";
export { DatePicker } from "./DatePicker";
export { AuthorCombobox } from "./AuthorCombobox";
export * from "./filters";
export { readStoredGraphPreferences, GRAPH_PREFERENCES_KEY } from "./graphPreferences";
export { useHistorySearch } from "./searchState";
export type { HistorySearch } from "./searchState";
