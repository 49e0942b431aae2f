// The state of the repository session and the small store that holds it:
// every change replaces the state and tells the readers.

import type { CommitSelection } from "../shared/commits";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { RepositoryStatus, RepositoryTab, SavedRepository } from "../shared/repository";
import { emptyData, type RepositoryData } from "./lists";

/** What the loading overlay says while a repository opens. */
export interface SessionLoading {
  kind: "repository" | "clone";
  name: string;
  stage: "inspect" | "workspace";
}

export interface RecentRepositories {
  list: SavedRepository[];
  loading: boolean;
  error: string | null;
  /** The path being taken off the list. */
  removing: string | null;
  /**
   * The saved paths whose folder is gone, as the list's answer says, or could not be opened as a
   * repository when the user tried.
   */
  unavailable: readonly string[];
}

/** The recent list as an answer gives it: the folders it calls missing join the unavailable ones. */
export function listedRecent(recent: RecentRepositories, list: SavedRepository[]): Pick<RecentRepositories, "list" | "unavailable"> {
  const missing = list.filter((entry) => entry.missing && !recent.unavailable.includes(entry.path)).map((entry) => entry.path);
  return { list, unavailable: missing.length === 0 ? recent.unavailable : [...recent.unavailable, ...missing] };
}

/** A repository tab whose folder cannot be opened (moved, deleted, no longer a repository). */
export interface UnavailableRepository {
  root: string;
  name: string;
  message: string;
}

export interface SessionState {
  tabs: RepositoryTab[];
  /** The new tab shown instead of a repository, if any. */
  newTabId: string | null;
  active: RepositoryStatus | null;
  data: RepositoryData;
  selection: CommitSelection;
  loading: SessionLoading | null;
  /** An opening or a switch of repository runs. */
  switching: boolean;
  /** The tab shown with the reason its repository cannot be opened, instead of a repository. */
  unavailable: UnavailableRepository | null;
  recent: RecentRepositories;
}

export type NewTabMode = "choose" | "clone" | "create";

/** What the session asks of the window around it. */
export interface SessionHost {
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  clearMessages: () => void;
  updateProblemNotifications: (status: RepositoryStatus, operation?: string) => void;
  closeTerminal: () => void;
  /** Shows the repository view the user prefers on opening. */
  showPreferredView: () => void;
  /** Closes the repository chooser and its form. */
  closeChooser: () => void;
  /** Shows the chooser of a new tab, with the form of `mode` open. */
  openChooser: (mode: NewTabMode) => void;
}

// Until the window attaches, the session reports nothing.
const silentHost: SessionHost = {
  showMessage: () => undefined,
  showProgress: () => ({ success: () => undefined, warning: () => undefined, error: () => undefined, dismiss: () => undefined }),
  clearMessages: () => undefined,
  updateProblemNotifications: () => undefined,
  closeTerminal: () => undefined,
  showPreferredView: () => undefined,
  closeChooser: () => undefined,
  openChooser: () => undefined,
};

export const initialSessionState: SessionState = {
  tabs: [],
  newTabId: null,
  active: null,
  data: emptyData,
  selection: null,
  loading: null,
  switching: false,
  unavailable: null,
  recent: { list: [], loading: true, error: null, removing: null, unavailable: [] },
};

/** The holder of the state, shared by the session's operations. */
export interface SessionCore {
  get: () => SessionState;
  set: (change: Partial<SessionState>) => void;
  subscribe: (listener: () => void) => () => void;
  host: () => SessionHost;
  attach: (host: SessionHost) => void;
}

export function createSessionCore(): SessionCore {
  let state = initialSessionState;
  let host = silentHost;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(change) {
      state = { ...state, ...change };
      for (const listener of listeners) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    host: () => host,
    attach(next) {
      host = next;
    },
  };
}
