export { createSessionStore } from "./sessionStore";
export type { NewTabMode, RecentRepositories, ReloadOptions, SessionHost, SessionLoading, SessionState, SessionStore } from "./sessionStore";
export { useSession } from "./useSession";
export { ALL_LISTS, HEAD_LISTS, emptyData } from "./lists";
export type { ListScope, RepositoryData, RepositoryLists } from "./lists";
