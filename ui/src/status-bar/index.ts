// The status bar and the background fetch: the timer, its quiet fetch until the synchronisation
// area hands in its own, the Git check and the bar's items. Mounted by the main frame.

export { autoFetchAllowed, pageVisible, startAutoFetchTimer, MINUTE_MS, type AutoFetchConditions, type AutoFetchInterval } from "./autoFetchTimer";
export { useAutoFetchTimer, type AutoFetchTarget } from "./useAutoFetchTimer";
export { useAutoFetch, type AutoFetchInput, type AutoFetchRepository } from "./useAutoFetch";
export { useQuietFetch, type QuietFetchDeps, type QuietFetchTarget } from "./useQuietFetch";
export type { AutoFetchResults } from "./autoFetchResults";
export { useShownAutoFetchResults } from "./useShownAutoFetchResults";
export { autoFetchLook } from "./autoFetchLook";
export { useGitEnvironment, type GitEnvironmentState } from "./useGitEnvironment";
export { gitButtonLook, gitVersionText, shortGitVersion, type GitCheck } from "./gitEnvironmentLook";
export { GitStatusButton, StatusBar, StatusItem, type StatusBarProps } from "./StatusBar";
