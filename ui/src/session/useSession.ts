import { useSyncExternalStore } from "react";
import type { SessionState } from "./sessionState";
import type { SessionStore } from "./sessionStore";

/** The session's state, read again whenever it changes. */
export function useSession(store: SessionStore): SessionState {
  return useSyncExternalStore(store.subscribe, store.getState);
}
