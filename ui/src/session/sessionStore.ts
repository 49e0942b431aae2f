// The repository session of the main window: its tabs, the active
// repository with its lists and selected commit, the recent list, and the
// operations that open, switch, reload and close repositories. Components
// read it with `useSession`; the operations may be called from anywhere.

import { errorMessage } from "../shared/backend";
import { localDataClient, repositoryClient } from "../shared/backend/clients";
import type { CommitSelection } from "../shared/commits";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import {
  folderName,
  MAX_TABS,
  sameRepositoryPath,
  type HistoryEntry,
  type RepositoryStatus,
  type RepositoryTab,
  type SavedRepository,
} from "../shared/repository";
import { createNewTab, hasRepositoryTab, moveTab, successorAfterClose, upsertTab } from "../shared/tabs";
import { ALL_LISTS, applyReading, emptyData, HEAD_LISTS, readLists, type ListScope, type RepositoryData } from "./lists";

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

export interface ReloadOptions {
  /** Names the operation in problem notifications. */
  operation?: string;
  /** The lists read again with the status; every list when left out. */
  lists?: readonly ListScope[];
  /** Selects HEAD afterwards. */
  selectHead?: boolean;
}

export type SessionStore = ReturnType<typeof createSessionStore>;

// Until the window attaches, the session reports nothing.
const silentHost: SessionHost = {
  showMessage: () => undefined,
  showProgress: () => ({ success: () => undefined, error: () => undefined, dismiss: () => undefined }),
  clearMessages: () => undefined,
  updateProblemNotifications: () => undefined,
  closeTerminal: () => undefined,
  showPreferredView: () => undefined,
  closeChooser: () => undefined,
  openChooser: () => undefined,
};

function repositoryTabOf(status: RepositoryStatus): RepositoryTab {
  return { kind: "repository", root: status.root, name: status.name, branch: status.branch };
}

export function createSessionStore() {
  let state: SessionState = {
    tabs: [],
    newTabId: null,
    active: null,
    data: emptyData,
    selection: null,
    loading: null,
    switching: false,
    recent: { list: [], loading: true, error: null, removing: null },
  };
  const listeners = new Set<() => void>();
  let host: SessionHost = silentHost;
  // Each opening starts a generation; answers of an older one are dropped.
  let generation = 0;

  const set = (change: Partial<SessionState>) => {
    state = { ...state, ...change };
    for (const listener of listeners) listener();
  };
  const setData = (update: (current: RepositoryData) => RepositoryData) => set({ data: update(state.data) });
  const setRecent = (change: Partial<RecentRepositories>) => set({ recent: { ...state.recent, ...change } });
  const setTabs = (update: (current: RepositoryTab[]) => RepositoryTab[]) => set({ tabs: update(state.tabs) });

  async function readData(root: string, at: number, first: boolean, lists: readonly ListScope[]) {
    setData((current) => (first ? { ...emptyData, loading: true } : { ...current, loading: true }));
    const reading = await readLists(root, lists);
    if (at !== generation) return;
    setData((current) => applyReading(current, lists, reading));
    // A history that could not be read keeps the list on screen; the reason goes to the user.
    if (reading.failed.has("history")) host.showMessage(errorMessage(reading.historyError), "error");
  }

  /** Selects the commit with that hash when the list (the loaded history by default) has it; answers whether it did. */
  function selectCommit(hash: string, list: readonly HistoryEntry[] = state.data.history, clear = false): boolean {
    if (!list.some((entry) => entry.hash === hash)) return false;
    set({ selection: { kind: "commit", hash } });
    if (clear) host.clearMessages();
    return true;
  }

  function showStatus(status: RepositoryStatus, operation?: string) {
    host.updateProblemNotifications(status, operation);
    set({ active: status, tabs: upsertTab(state.tabs, repositoryTabOf(status), state.newTabId) });
  }

  /** Inspects a repository, makes it active and loads its data behind the overlay. */
  async function load(path: string, cloning = false): Promise<RepositoryStatus> {
    const at = ++generation;
    const kind = cloning ? "clone" : "repository";
    set({ loading: { kind, name: folderName(path), stage: "inspect" }, data: emptyData, selection: null });
    host.closeTerminal();
    try {
      const status = await repositoryClient.inspect(path);
      if (at !== generation) return status;
      showStatus(status);
      set({ loading: { kind, name: status.name, stage: "workspace" } });
      await readData(status.root, at, true, ALL_LISTS);
      if (!status.clean) {
        set({ selection: { kind: "working-tree" } });
      } else {
        const head = await repositoryClient.head(status.root);
        if (at === generation && head) selectCommit(head);
      }
      return status;
    } finally {
      if (at === generation) set({ loading: null });
    }
  }

  /** Reads the status of the active repository again, and the lists the options name, without the overlay. */
  async function reload(root: string, options: ReloadOptions = {}): Promise<RepositoryStatus> {
    const at = generation;
    const status = await repositoryClient.inspect(root);
    if (at !== generation) return status;
    showStatus(status, options.operation ?? "Pull");
    if (status.mergeInProgress || status.rebaseInProgress) set({ selection: { kind: "working-tree" } });
    const lists = options.lists ?? ALL_LISTS;
    if (lists.length > 0) await readData(status.root, at, false, lists);
    if (options.selectHead) {
      const head = await repositoryClient.head(status.root);
      if (head && at === generation) selectCommit(head);
    }
    return status;
  }

  function setNewTab(id: string | null) {
    set({ newTabId: id });
  }

  function isActiveTab(root: string): boolean {
    if (state.newTabId !== null) return state.newTabId === root;
    return state.active !== null && sameRepositoryPath(state.active.root, root);
  }

  function activateNewTab(id: string, mode: NewTabMode = "choose") {
    set({ newTabId: id, active: null, data: emptyData, selection: null });
    host.openChooser(mode);
    host.closeTerminal();
    host.clearMessages();
  }

  function leaveToEmptyHome() {
    generation += 1;
    set({ newTabId: null, active: null, data: emptyData, selection: null });
    host.closeChooser();
    host.closeTerminal();
  }

  async function openInTab(path: string, cloning = false): Promise<void> {
    if (state.tabs.length >= MAX_TABS && !hasRepositoryTab(state.tabs, path) && state.newTabId === null) {
      host.showMessage(`Ya tienes ${MAX_TABS} pestañas abiertas. Cierra una para abrir otro repositorio.`, "info");
      return;
    }
    host.showPreferredView();
    const newTab = state.newTabId;
    const status = await load(path, cloning);
    if (newTab !== null) {
      set({ tabs: state.tabs.filter((tab) => tab.root !== newTab), newTabId: null });
      host.closeChooser();
    }
    try {
      setRecent({ list: await localDataClient.remember(status.root, status.name), error: null });
      host.showMessage(`${status.name} está listo.`, "success");
    } catch {
      host.showMessage(`${status.name} está listo, pero no se pudo guardar en recientes.`, "info");
    }
  }

  async function switchTo(tab: RepositoryTab): Promise<void> {
    if (tab.kind === "new") {
      activateNewTab(tab.root);
      return;
    }
    if (state.newTabId === null && state.active && sameRepositoryPath(state.active.root, tab.root)) return;
    const previousNewTab = state.newTabId;
    set({ newTabId: null, switching: true });
    host.clearMessages();
    host.showProgress("Cambiando de repositorio…", `Abriendo «${tab.name}».`);
    try {
      await load(tab.root);
      host.closeChooser();
      host.showPreferredView();
      host.showMessage(`Ahora estás en «${tab.name}».`, "success");
    } catch (error) {
      if (previousNewTab !== null && state.tabs.some((candidate) => candidate.root === previousNewTab)) setNewTab(previousNewTab);
      host.showMessage(errorMessage(error), "error");
    } finally {
      set({ switching: false });
    }
  }

  /** Runs an opening with the switching flag set and its failure reported. */
  async function whileSwitching(run: () => Promise<void>): Promise<void> {
    set({ switching: true });
    host.clearMessages();
    try {
      await run();
    } catch (error) {
      host.showMessage(errorMessage(error), "error");
    } finally {
      set({ switching: false });
    }
  }

  return {
    getState: (): SessionState => state,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    /** Connects the session to the window's notices, layers and preferences. */
    attach(next: SessionHost) {
      host = next;
    },

    setSelection: (selection: CommitSelection) => set({ selection }),
    selectCommit,
    selectWorkingTree: () => set({ selection: { kind: "working-tree" } }),
    setSwitching: (switching: boolean) => set({ switching }),
    /** Leaves the active new tab (the tab stays in the strip). */
    leaveNewTab: () => setNewTab(null),

    load,
    reload,
    /** Reads the active repository again (every list), if one is open. */
    reloadActive(options: ReloadOptions = {}): Promise<RepositoryStatus> | null {
      return state.active ? reload(state.active.root, options) : null;
    },
    openInTab,
    whileSwitching,
    openRecent: (path: string) =>
      whileSwitching(async () => {
        host.showProgress("Abriendo repositorio…", "Cargando el historial y el estado local.");
        await openInTab(path);
      }),
    /** Runs a checkout in the active repository and shows its head afterwards. */
    checkout(run: (root: string) => Promise<unknown>) {
      const current = state.active;
      if (!current) return;
      run(current.root).then(
        () => reload(current.root, { operation: "Checkout", lists: HEAD_LISTS, selectHead: true }),
        (error: unknown) => host.showMessage(errorMessage(error), "error"),
      );
    },

    // Tabs
    setTabs,
    moveTab: (sourceRoot: string, targetRoot: string, position: "before" | "after") =>
      setTabs((list) => moveTab(list, sourceRoot, targetRoot, position)),
    switchTo,
    /** Adds a new tab and shows its chooser; refuses past the tab limit. */
    openNewTab(mode: NewTabMode) {
      if (state.tabs.length >= MAX_TABS) {
        host.showMessage(`Ya tienes ${MAX_TABS} pestañas abiertas. Cierra una para abrir otra.`, "info");
        return;
      }
      const tab = createNewTab();
      setTabs((list) => [...list, tab]);
      activateNewTab(tab.root, mode);
    },
    goHome() {
      set({ newTabId: null, active: null });
      host.closeTerminal();
    },
    closeTab(tab: RepositoryTab) {
      const list = state.tabs;
      const index = list.findIndex((candidate) => candidate.root === tab.root);
      if (index < 0) return;
      const wasActive = isActiveTab(tab.root);
      const remaining = list.filter((_, at) => at !== index);
      set({ tabs: remaining });
      if (!wasActive) return;
      if (state.newTabId === tab.root) setNewTab(null);
      const next = successorAfterClose(remaining, index);
      if (next) void switchTo(next);
      else leaveToEmptyHome();
    },
    closeOtherTabs(tab: RepositoryTab) {
      const wasActive = isActiveTab(tab.root);
      setTabs((list) => list.filter((candidate) => candidate.root === tab.root));
      if (!wasActive) void switchTo(tab);
    },
    closeTabsToTheRight(tab: RepositoryTab) {
      const list = state.tabs;
      const index = list.findIndex((candidate) => candidate.root === tab.root);
      if (index < 0) return;
      const removedActive = list.slice(index + 1).some((candidate) => isActiveTab(candidate.root));
      set({ tabs: list.slice(0, index + 1) });
      if (removedActive) {
        if (state.newTabId !== null) setNewTab(null);
        void switchTo(tab);
      }
    },
    /** Opens the repository saved as active when the window closed; a failure drops its tab and says why. */
    async restoreActive(path: string): Promise<boolean> {
      set({ switching: true });
      try {
        await load(path);
        return true;
      } catch (error) {
        setTabs((list) => list.filter((tab) => tab.root !== path));
        if (state.active === null || state.active.root === path) set({ active: null });
        host.showMessage(`No se pudo restaurar ${path}: ${errorMessage(error)}`, "error");
        return false;
      } finally {
        set({ switching: false });
      }
    },

    // Recent repositories
    setRecentList: (list: SavedRepository[]) => setRecent({ list }),
    recentFailed: (error: string) => setRecent({ error }),
    recentSettled: () => setRecent({ loading: false }),
    async forgetRecent(path: string) {
      setRecent({ removing: path });
      try {
        setRecent({ list: await localDataClient.forget(path), error: null });
        host.showMessage("Repositorio quitado de recientes.", "success");
      } catch (error) {
        host.showMessage(errorMessage(error), "error");
      } finally {
        setRecent({ removing: null });
      }
    },
  };
}
