// The workspace feature: repository creation, live refresh of the open repository and the
// saving of the workspace state. Mounted by the main frame.

export {
  CreateRepositoryForm,
  CREATION_FAILED_TITLE,
  CREATION_PROGRESS,
  LocalDestinationTip,
  type CreateRepositoryFormProps,
  type CreationProgress,
} from "./CreateRepositoryForm";
export { CreationDestinations, destinationEntryId, type CreationDestination } from "./CreationDestinations";
export { gitignoreTemplateOptions, licenseTemplateOptions, type TemplateOption } from "./templateOptions";
export {
  finalRepositoryFolder,
  isValidBranchName,
  locationError,
  repositoryNameError,
} from "./repositoryFormRules";
export {
  EVENT_DEBOUNCE_MS,
  POLL_INTERVAL_MS,
  REFRESH_PAUSE_MS,
  watchRepository,
  type LiveRefreshDeps,
  type WatchStatus,
} from "./liveRefresh";
export { REPOSITORY_CHANGED_EVENT, useRepositoryWatcher } from "./useRepositoryWatcher";
export { WatcherStatusItem, watcherStatusLook } from "./WatcherStatusItem";
export {
  createSequence,
  createWorkspaceSaver,
  flushOnPageHide,
  SAVE_DELAY_MS,
  SAVE_SEQUENCE_KEY,
  type WorkspaceSaver,
} from "./workspaceSaver";
export { useWorkspaceSaving } from "./useWorkspaceSaving";
