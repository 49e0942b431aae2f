export { createSessionStore } from "./sessionStore";
export type { SessionStore } from "./sessionStore";
export type { ReloadOptions } from "./repositoryReading";
export type { NewTabMode, RecentRepositories, SessionHost, SessionLoading, SessionState, UnavailableRepository } from "./sessionState";
export { isUnavailableRepositoryError } from "./repositoryReading";
export { useSession } from "./useSession";
export { ALL_LISTS, HEAD_LISTS, emptyData } from "./lists";
export type { ListScope, RepositoryData, RepositoryLists } from "./lists";
