import { IconCloudDownload, IconPlus } from "@tabler/icons-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { CommitSelection } from "../shared/commits";
import { AppearanceSection, mergeStoredAppearance, useAppearance } from "../appearance";
import {
  buildWorkspaceState,
  createNewTab,
  defaultFramePreferences,
  hasRepositoryTab,
  moveTab,
  RepositoryLoadingOverlay,
  restoreWorkspace,
  successorAfterClose,
  TabStrip,
  TopBar,
  upsertTab,
  Workspace,
  type FramePreferences,
  type LoadingOverlayState,
  type SidebarList,
  type SidebarSection,
  type WorkspaceView,
} from "../frame";
import { HomeView, RepositoryActionModal, RepositoryChooser } from "../home";
import {
  createFailureReporter,
  NotificationCenter,
  NotificationIsland,
  reportUnreadableLocalData,
  SAVE_FAILURE_TITLE,
  useNotifications,
  type NotificationEntry,
} from "../notifications";
import { buildPaletteEntries, CommandPalette, useShortcuts, type ShortcutCommand } from "../palette";
import { GitSection, QuickStartCard, SettingsView, TerminalShellPanel, type SettingsSectionId } from "../settings";
import { BackendGateway, errorMessage } from "../shared/backend";
import { openDialog } from "../shared/bridge";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { createExternalLinkOpener, interceptExternalLinks, remoteWebAddress } from "../shared/links";
import { ContextMenu } from "../shared/menu/ContextMenu";
import { repositoryMenuItems, useRemoteLinks } from "../shared/menu/repositoryMenu";
import {
  conflictCount,
  folderName,
  isRecord,
  MAX_TABS,
  readBranches,
  readHistory,
  readRemotes,
  readRepositoryStatus,
  readSavedRepositories,
  sameRepositoryPath,
  type GitBranch,
  type GitRemote,
  type HistoryEntry,
  type RepositoryStatus,
  type RepositoryTab,
  type SavedRepository,
} from "../shared/repository";
import { CreateRepositoryForm, useRepositoryWatcher, useWorkspaceSaving } from "../workspace";
import { useHistoryArea } from "./HistoryArea";
import { useChangesArea } from "./ChangesArea";
import { useStartupReport } from "./useStartupReport";

declare const __APP_VERSION__: string;

type OverlayKey =
  | "settings"
  | "conflict"
  | "diff"
  | "branches"
  | "stashes"
  | "tags"
  | "remotes"
  | "remote-create"
  | "worktrees"
  | "pull-requests"
  | "pull-request-create"
  | "comparison";

type ListKey = "branches" | "remoteBranches" | "history" | "stashes" | "tags" | "remotes" | "worktrees";

interface RepositoryData {
  branches: GitBranch[];
  remoteBranches: string[];
  history: HistoryEntry[];
  stashes: string[];
  tags: string[];
  remotes: GitRemote[];
  worktrees: string[];
  failed: ReadonlySet<ListKey>;
  /** The first load of this repository has not finished yet. */
  firstLoad: boolean;
  loading: boolean;
}

const emptyData: RepositoryData = {
  branches: [],
  remoteBranches: [],
  history: [],
  stashes: [],
  tags: [],
  remotes: [],
  worktrees: [],
  failed: new Set(),
  firstLoad: true,
  loading: false,
};

// The names in a list answer, whatever shape its records take.
function names(value: unknown, fields: readonly string[] = ["name"]): string[] {
  if (!Array.isArray(value)) return [];
  return value
    .map((item) => {
      if (typeof item === "string") return item;
      if (isRecord(item)) {
        for (const field of fields) {
          const text = item[field];
          if (typeof text === "string" && text !== "") return text;
        }
      }
      return null;
    })
    .filter((item): item is string => item !== null);
}

/** The hash of HEAD, or null when it cannot be read. */
async function readHead(root: string): Promise<string | null> {
  try {
    const value = await BackendGateway.currentHead(root);
    return typeof value === "string" && value !== "" ? value : null;
  } catch {
    return null;
  }
}

function repositoryTabOf(status: RepositoryStatus): RepositoryTab {
  return { kind: "repository", root: status.root, name: status.name, branch: status.branch };
}

/** The main window: frame, tabs, home view, settings and the layers above them. */
export function App() {
  const { appearance, setAppearance, shellProps } = useAppearance();
  const [tabs, setTabsState] = useState<RepositoryTab[]>([]);
  const [activeNewTabId, setActiveNewTabIdState] = useState<string | null>(null);
  const [active, setActiveState] = useState<RepositoryStatus | null>(null);
  const [prefs, setPrefs] = useState<FramePreferences>(defaultFramePreferences);
  const [overlay, setOverlay] = useState<OverlayKey | null>(null);
  const [chooserOpen, setChooserOpen] = useState(false);
  const [form, setForm] = useState<"clone" | "create" | null>(null);
  const [switching, setSwitching] = useState(false);
  const [loadingOverlay, setLoadingOverlay] = useState<LoadingOverlayState | null>(null);
  const [workspaceLoaded, setWorkspaceLoaded] = useState(false);
  const [restoreFinished, setRestoreFinished] = useState(false);
  const [saved, setSaved] = useState<SavedRepository[]>([]);
  const [savedLoading, setSavedLoading] = useState(true);
  const [savedError, setSavedError] = useState<string | null>(null);
  const [removingPath, setRemovingPath] = useState<string | null>(null);
  const [data, setDataState] = useState<RepositoryData>(emptyData);
  const [selection, setSelection] = useState<CommitSelection>(null);
  const [settingsSection, setSettingsSection] = useState<SettingsSectionId>("appearance");
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [centreOpen, setCentreOpen] = useState(false);
  const [tabMenu, setTabMenu] = useState<{ tab: RepositoryTab; x: number; y: number } | null>(null);
  const [remoteAction, setRemoteAction] = useState<string | null>(null);
  const [formBusy, setFormBusy] = useState(false);

  // The latest values, for operations that continue after an await.
  const tabsRef = useRef(tabs);
  const activeNewTabRef = useRef(activeNewTabId);
  const activeRef = useRef(active);
  const prefsRef = useRef(prefs);
  prefsRef.current = prefs;
  const mounted = useRef(true);
  const loadGeneration = useRef(0);
  const storedActivePath = useRef<string | null>(null);
  const storedTerminal = useRef(false);
  const restoreStarted = useRef(false);
  const appearanceRef = useRef(appearance);
  appearanceRef.current = appearance;

  const setTabs = useCallback((update: (current: RepositoryTab[]) => RepositoryTab[]) => {
    tabsRef.current = update(tabsRef.current);
    setTabsState(tabsRef.current);
  }, []);
  const setActiveNewTabId = useCallback((id: string | null) => {
    activeNewTabRef.current = id;
    setActiveNewTabIdState(id);
  }, []);
  const setActive = useCallback((status: RepositoryStatus | null) => {
    activeRef.current = status;
    setActiveState(status);
  }, []);
  const dataRef = useRef(data);
  const setData = useCallback((update: RepositoryData | ((current: RepositoryData) => RepositoryData)) => {
    dataRef.current = typeof update === "function" ? update(dataRef.current) : update;
    setDataState(dataRef.current);
  }, []);
  const setPreference = useCallback((change: Partial<FramePreferences>) => {
    setPrefs((current) => ({ ...current, ...change }));
  }, []);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const notifications = useNotifications(active ? { root: active.root, name: active.name, branch: active.branch } : null);
  const { showMessage, showProgress, clearMessages, updateProblemNotifications } = notifications;
  const openExternalLink = useMemo(() => createExternalLinkOpener(showMessage), [showMessage]);
  useEffect(() => interceptExternalLinks(openExternalLink), [openExternalLink]);

  // Repository data --------------------------------------------------------

  const loadRepositoryData = useCallback(async (root: string, generation: number, first: boolean) => {
    setData((current) => (first ? { ...emptyData, loading: true } : { ...current, loading: true }));
    const calls: [ListKey, Promise<unknown>][] = [
      ["branches", BackendGateway.listBranches(root)],
      ["remoteBranches", BackendGateway.listRemoteBranches(root)],
      [
        "history",
        BackendGateway.listHistory(root).then((history) => {
          // Marks the arrival of the history for the in-page measurement of its first paint.
          performance.clearMarks("history:answer");
          performance.mark("history:answer");
          return history;
        }),
      ],
      ["stashes", BackendGateway.listStashes(root)],
      ["tags", BackendGateway.listTags(root)],
      ["remotes", BackendGateway.listRemotes(root)],
      ["worktrees", BackendGateway.listWorktrees(root)],
    ];
    const results = await Promise.allSettled(calls.map(([, call]) => call));
    if (!mounted.current || generation !== loadGeneration.current) return null;
    const value = (key: ListKey) => {
      const result = results[calls.findIndex(([name]) => name === key)];
      return result.status === "fulfilled" ? result.value : undefined;
    };
    const failed = new Set<ListKey>(calls.filter((_, index) => results[index].status === "rejected").map(([key]) => key));
    // A history that could not be read keeps the list on screen; the reason goes to the user.
    const historyResult = results[calls.findIndex(([name]) => name === "history")];
    setData((current) => ({
      branches: readBranches(value("branches")),
      remoteBranches: names(value("remoteBranches")),
      history: historyResult.status === "fulfilled" ? readHistory(historyResult.value) : current.history,
      stashes: names(value("stashes"), ["message", "reference", "name"]),
      tags: names(value("tags")),
      remotes: readRemotes(value("remotes")),
      worktrees: names(value("worktrees"), ["path", "branch"]),
      failed,
      firstLoad: false,
      loading: false,
    }));
    if (historyResult.status === "rejected") showMessage(errorMessage(historyResult.reason), "error");
  }, [setData, showMessage]);

  /** Selects the commit with that hash when the list (the loaded history by default) has it; answers whether it did. */
  const selectCommit = useCallback(
    (hash: string, list: readonly HistoryEntry[] = dataRef.current.history, clear = false): boolean => {
      if (!list.some((entry) => entry.hash === hash)) return false;
      setSelection({ kind: "commit", hash });
      if (clear) clearMessages();
      return true;
    },
    [clearMessages],
  );

  const selectHead = useCallback(async (root: string, generation: number) => {
    const head = await readHead(root);
    if (mounted.current && generation === loadGeneration.current && head) {
      selectCommit(head);
    }
    return head;
  }, [selectCommit]);

  /** Inspects a repository, makes it active and loads its data behind the overlay. */
  const loadRepository = useCallback(
    async (path: string, cloning = false): Promise<RepositoryStatus> => {
      const generation = ++loadGeneration.current;
      setLoadingOverlay({ kind: cloning ? "clone" : "repository", name: folderName(path), stage: "inspect" });
      setPreference({ isTerminalOpen: false });
      setData({ ...emptyData });
      setSelection(null);
      try {
        const status = readRepositoryStatus(await BackendGateway.inspectRepository(path));
        if (!mounted.current || generation !== loadGeneration.current) return status;
        updateProblemNotifications(status);
        setActive(status);
        setTabs((current) => upsertTab(current, repositoryTabOf(status), activeNewTabRef.current));
        setLoadingOverlay({ kind: cloning ? "clone" : "repository", name: status.name, stage: "workspace" });
        await loadRepositoryData(status.root, generation, true);
        if (!status.clean) {
          setSelection({ kind: "working-tree" });
        } else {
          await selectHead(status.root, generation);
        }
        return status;
      } finally {
        if (mounted.current && generation === loadGeneration.current) setLoadingOverlay(null);
      }
    },
    [loadRepositoryData, selectHead, setActive, setPreference, setTabs, updateProblemNotifications],
  );

  /** Re-reads the status and data of the active repository, without the overlay. */
  const reloadRepository = useCallback(
    async (
      root: string,
      operation = "Pull",
      options: { selectHead?: boolean; selectHeadIfChangedFrom?: string } = {},
      onStatus?: (status: RepositoryStatus) => void,
    ): Promise<RepositoryStatus> => {
      const generation = loadGeneration.current;
      const status = readRepositoryStatus(await BackendGateway.inspectRepository(root));
      if (!mounted.current || generation !== loadGeneration.current) return status;
      updateProblemNotifications(status, operation);
      onStatus?.(status);
      setActive(status);
      setTabs((current) => upsertTab(current, repositoryTabOf(status), activeNewTabRef.current));
      const operationRunning = status.mergeInProgress || status.rebaseInProgress;
      if (operationRunning) setSelection({ kind: "working-tree" });
      await loadRepositoryData(status.root, generation, false);
      const conflicted = conflictCount(status) > 0;
      if (options.selectHead || (options.selectHeadIfChangedFrom !== undefined && !operationRunning && !conflicted)) {
        const head = await readHead(status.root);
        if (head && (options.selectHead || head !== options.selectHeadIfChangedFrom) && generation === loadGeneration.current) {
          selectCommit(head);
        }
      }
      return status;
    },
    [loadRepositoryData, selectCommit, setActive, setTabs, updateProblemNotifications],
  );

  // Opening, switching and closing ----------------------------------------

  const closeLayersForRepository = useCallback(() => {
    setChooserOpen(false);
    setForm(null);
  }, []);

  const openRepositoryInTab = useCallback(
    async (path: string, cloning = false) => {
      const current = tabsRef.current;
      if (current.length >= MAX_TABS && !hasRepositoryTab(current, path) && activeNewTabRef.current === null) {
        showMessage(`Ya tienes ${MAX_TABS} pestañas abiertas. Cierra una para abrir otro repositorio.`, "info");
        return;
      }
      setPreference({ workspaceTab: prefsRef.current.preferredRepositoryView });
      const newTab = activeNewTabRef.current;
      const status = await loadRepository(path, cloning);
      if (newTab !== null) {
        setTabs((list) => list.filter((tab) => tab.root !== newTab));
        setActiveNewTabId(null);
        closeLayersForRepository();
      }
      try {
        const list = await BackendGateway.rememberRepository(status.root, status.name);
        if (mounted.current) {
          setSaved(readSavedRepositories(list));
          setSavedError(null);
        }
        showMessage(`${status.name} está listo.`, "success");
      } catch {
        showMessage(`${status.name} está listo, pero no se pudo guardar en recientes.`, "info");
      }
    },
    [closeLayersForRepository, loadRepository, setActiveNewTabId, setPreference, setTabs, showMessage],
  );

  const activateNewTab = useCallback(
    (id: string, mode: "choose" | "clone" | "create" = "choose") => {
      setActiveNewTabId(id);
      setActive(null);
      setData({ ...emptyData });
      setSelection(null);
      setChooserOpen(true);
      setForm(mode === "choose" ? null : mode);
      setTabMenu(null);
      setPreference({ isTerminalOpen: false });
      clearMessages();
    },
    [clearMessages, setActive, setActiveNewTabId, setPreference],
  );

  const switchToTab = useCallback(
    async (tab: RepositoryTab) => {
      if (tab.kind === "new") {
        activateNewTab(tab.root);
        return;
      }
      const current = activeRef.current;
      if (activeNewTabRef.current === null && current && sameRepositoryPath(current.root, tab.root)) {
        return;
      }
      const previousNewTab = activeNewTabRef.current;
      setActiveNewTabId(null);
      setSwitching(true);
      clearMessages();
      showProgress("Cambiando de repositorio…", `Abriendo «${tab.name}».`);
      try {
        await loadRepository(tab.root);
        setChooserOpen(false);
        setPreference({ workspaceTab: prefsRef.current.preferredRepositoryView });
        showMessage(`Ahora estás en «${tab.name}».`, "success");
      } catch (error) {
        if (previousNewTab !== null && tabsRef.current.some((candidate) => candidate.root === previousNewTab)) {
          setActiveNewTabId(previousNewTab);
        }
        showMessage(errorMessage(error), "error");
      } finally {
        if (mounted.current) setSwitching(false);
      }
    },
    [activateNewTab, clearMessages, loadRepository, setActiveNewTabId, setPreference, showMessage, showProgress],
  );

  const openNewTab = useCallback(
    (mode: "choose" | "clone" | "create") => {
      setOverlay(null);
      setTabMenu(null);
      if (tabsRef.current.length >= MAX_TABS) {
        showMessage(`Ya tienes ${MAX_TABS} pestañas abiertas. Cierra una para abrir otra.`, "info");
        return;
      }
      const tab = createNewTab();
      setTabs((list) => [...list, tab]);
      activateNewTab(tab.root, mode);
    },
    [activateNewTab, setTabs, showMessage],
  );

  const goHome = useCallback(() => {
    closeLayersForRepository();
    setOverlay(null);
    setActiveNewTabId(null);
    setActive(null);
    setPreference({ isTerminalOpen: false });
  }, [closeLayersForRepository, setActive, setActiveNewTabId, setPreference]);

  const isActiveTab = useCallback((root: string) => {
    if (activeNewTabRef.current !== null) return activeNewTabRef.current === root;
    const current = activeRef.current;
    return current !== null && sameRepositoryPath(current.root, root);
  }, []);

  const leaveToEmptyHome = useCallback(() => {
    loadGeneration.current += 1;
    setActiveNewTabId(null);
    setActive(null);
    setData({ ...emptyData });
    setSelection(null);
    setChooserOpen(false);
    setForm(null);
    setPreference({ isTerminalOpen: false });
  }, [setActive, setActiveNewTabId, setPreference]);

  const closeTab = useCallback(
    (tab: RepositoryTab) => {
      setTabMenu(null);
      const list = tabsRef.current;
      const index = list.findIndex((candidate) => candidate.root === tab.root);
      if (index < 0) return;
      const wasActive = isActiveTab(tab.root);
      const remaining = list.filter((_, at) => at !== index);
      setTabs(() => remaining);
      if (!wasActive) return;
      if (activeNewTabRef.current === tab.root) setActiveNewTabId(null);
      const next = successorAfterClose(remaining, index);
      if (next) {
        void switchToTab(next);
      } else {
        leaveToEmptyHome();
      }
    },
    [isActiveTab, leaveToEmptyHome, setActiveNewTabId, setTabs, switchToTab],
  );

  const closeOtherTabs = useCallback(
    (tab: RepositoryTab) => {
      setTabMenu(null);
      const wasActive = isActiveTab(tab.root);
      setTabs((list) => list.filter((candidate) => candidate.root === tab.root));
      if (!wasActive) void switchToTab(tab);
    },
    [isActiveTab, setTabs, switchToTab],
  );

  const closeTabsToTheRight = useCallback(
    (tab: RepositoryTab) => {
      setTabMenu(null);
      const list = tabsRef.current;
      const index = list.findIndex((candidate) => candidate.root === tab.root);
      if (index < 0) return;
      const removedActive = list.slice(index + 1).some((candidate) => isActiveTab(candidate.root));
      setTabs(() => list.slice(0, index + 1));
      if (removedActive) {
        if (activeNewTabRef.current !== null) setActiveNewTabId(null);
        void switchToTab(tab);
      }
    },
    [isActiveTab, setActiveNewTabId, setTabs, switchToTab],
  );

  /** Runs an opening with the switching flag set and its failure reported. */
  const whileSwitching = useCallback(
    async (run: () => Promise<void>) => {
      setSwitching(true);
      clearMessages();
      try {
        await run();
      } catch (error) {
        showMessage(errorMessage(error), "error");
      } finally {
        if (mounted.current) setSwitching(false);
      }
    },
    [clearMessages, showMessage],
  );

  const openRepositoryWithDialog = useCallback(
    () =>
      whileSwitching(async () => {
        const path = await openDialog({ directory: true, multiple: false, title: "Selecciona un repositorio Git" });
        if (typeof path !== "string" || path === "") return;
        showProgress("Abriendo repositorio…", "Cargando el historial y el estado local.");
        await openRepositoryInTab(path);
      }),
    [openRepositoryInTab, showProgress, whileSwitching],
  );

  const openRecentRepository = useCallback(
    (path: string) =>
      whileSwitching(async () => {
        showProgress("Abriendo repositorio…", "Cargando el historial y el estado local.");
        await openRepositoryInTab(path);
      }),
    [openRepositoryInTab, showProgress, whileSwitching],
  );

  const forgetRecentRepository = useCallback(
    async (path: string) => {
      setRemovingPath(path);
      try {
        const list = await BackendGateway.forgetRepository(path);
        if (mounted.current) {
          setSaved(readSavedRepositories(list));
          setSavedError(null);
        }
        showMessage("Repositorio quitado de recientes.", "success");
      } catch (error) {
        showMessage(errorMessage(error), "error");
      } finally {
        if (mounted.current) setRemovingPath(null);
      }
    },
    [showMessage],
  );

  const openSettings = useCallback(
    (section?: SettingsSectionId) => {
      setChooserOpen(false);
      setForm(null);
      setActiveNewTabId(null);
      if (section) setSettingsSection(section);
      setOverlay("settings");
    },
    [setActiveNewTabId],
  );

  // Remote actions of the command bar; their screens belong to the
  // synchronisation area, which reports through the same operations.
  const runRemoteAction = useCallback(
    async (kind: "fetch" | "pull" | "push") => {
      const current = activeRef.current;
      if (!current || remoteAction) return;
      const word = kind === "fetch" ? "Fetch" : kind === "pull" ? "Pull" : "Push";
      setRemoteAction(kind);
      showProgress(`${word} en curso…`, current.name);
      try {
        const call =
          kind === "fetch"
            ? BackendGateway.fetchRepository(current.root)
            : kind === "pull"
              ? BackendGateway.pullRepository(current.root)
              : BackendGateway.pushRepository(current.root);
        await call;
        showMessage(`${word} completado`, "success", undefined, undefined, { operation: word });
        await reloadRepository(current.root, word);
      } catch (error) {
        showMessage(`No se pudo completar ${word}`, "error", errorMessage(error), undefined, { operation: word });
      } finally {
        if (mounted.current) setRemoteAction(null);
      }
    },
    [reloadRepository, remoteAction, showMessage, showProgress],
  );

  const showHistory = useCallback(() => {
    setOverlay(null);
    setPreference({ workspaceTab: "commits" });
  }, [setPreference]);

  const showChanges = useCallback(() => {
    setOverlay(null);
    setPreference({ workspaceTab: "changes" });
    setSelection({ kind: "working-tree" });
  }, [setPreference]);

  const changesArea = useChangesArea({
    status: active,
    branches: data.branches,
    remotes: data.remotes,
    // A new list each time the repository was read again (not when a read starts).
    dataVersion: data.stashes,
    compactFileTreePaths: prefs.compactFileTreePaths,
    commitAndPushByDefault: prefs.commitAndPushByDefault,
    settingsOpen: overlay === "settings",
    repositoryActionRunning: remoteAction !== null,
    reloadRepository,
    showHistory,
    openExternalLink,
    openProfiles: () => openSettings("profiles"),
    openIntegrations: () => setSettingsSection("integrations"),
    showMessage,
    showProgress,
  });

  const historyArea = useHistoryArea({
    status: active,
    history: data.history,
    branches: data.branches,
    remotes: data.remotes,
    dataLoading: data.loading,
    firstLoad: data.firstLoad,
    selection,
    setSelection,
    selectCommit,
    rightSidebarCollapsed: prefs.isRightSidebarCollapsed,
    showCommitReferences: prefs.showCommitReferences,
    compactFileTreePaths: prefs.compactFileTreePaths,
    reloadRepository,
    showChanges,
    showMessage,
    showProgress,
    clearMessages,
    openExternalLink,
    workingTreePanel: changesArea.workingTreePanel,
    closeLocalDiff: changesArea.closeLocalDiff,
  });

  const clearLayers = useCallback(() => {
    setOverlay(null);
    setChooserOpen(false);
    setForm(null);
    setActiveNewTabId(null);
    setTabMenu(null);
  }, [setActiveNewTabId]);

  const toggleTerminal = useCallback(() => {
    if (!activeRef.current) return;
    setPrefs((current) => ({ ...current, isTerminalOpen: !current.isTerminalOpen }));
  }, []);

  // Start and restore -------------------------------------------------------

  useEffect(() => {
    let alive = true;
    BackendGateway.loadWorkspaceState().then(
      (value) => {
        if (!alive) return;
        const restored = restoreWorkspace(value);
        setTabs(() => restored.tabs);
        if (restored.trimmed) {
          showMessage(`Se restauraron hasta ${MAX_TABS} pestañas. Cierra una para abrir otra.`, "info");
        }
        setPrefs(restored.preferences);
        setAppearance(mergeStoredAppearance(appearanceRef.current, (value ?? {}) as Record<string, unknown>));
        storedActivePath.current = restored.activeRepositoryPath;
        storedTerminal.current = restored.preferences.isTerminalOpen;
        setWorkspaceLoaded(true);
      },
      (error: unknown) => {
        if (!alive) return;
        storedActivePath.current = null;
        setWorkspaceLoaded(true);
        setRestoreFinished(true);
        // Tarnwick goes on with its own values; the user is told what could not be read.
        reportUnreadableLocalData(showMessage, "workspace", errorMessage(error));
      },
    );
    BackendGateway.listSavedRepositories()
      .then(
        (value) => alive && setSaved(readSavedRepositories(value)),
        (error: unknown) => {
          if (!alive) return;
          const message = errorMessage(error);
          setSavedError(message);
          reportUnreadableLocalData(showMessage, "saved-repositories", message);
        },
      )
      .finally(() => alive && setSavedLoading(false));
    return () => {
      alive = false;
    };
    // Runs once at mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useEffect(() => {
    if (!workspaceLoaded || restoreStarted.current) return;
    restoreStarted.current = true;
    const path = storedActivePath.current;
    if (path === null || !tabsRef.current.some((tab) => tab.root === path)) {
      setRestoreFinished(true);
      return;
    }
    setSwitching(true);
    loadRepository(path)
      .then(() => setPreference({ isTerminalOpen: storedTerminal.current }))
      .catch((error: unknown) => {
        setPreference({ isTerminalOpen: false });
        setTabs((list) => list.filter((tab) => tab.root !== path));
        if (activeRef.current === null || activeRef.current.root === path) setActive(null);
        showMessage(`No se pudo restaurar ${path}: ${errorMessage(error)}`, "error");
      })
      .finally(() => {
        if (!mounted.current) return;
        setSwitching(false);
        setRestoreFinished(true);
      });
  }, [workspaceLoaded, loadRepository, setActive, setPreference, setTabs, showMessage]);

  useStartupReport(workspaceLoaded && !savedLoading);

  // Saving ------------------------------------------------------------------

  const record = useMemo(
    () => buildWorkspaceState(tabs, active?.root ?? null, prefs, appearance),
    [tabs, active?.root, prefs, appearance],
  );
  const saveFailures = useMemo(
    () => createFailureReporter((message) => showMessage(SAVE_FAILURE_TITLE, "error", message)),
    [showMessage],
  );
  useWorkspaceSaving(record, workspaceLoaded && restoreFinished, (failure) =>
    failure === null ? saveFailures.succeeded() : saveFailures.failed(failure),
  );

  // Files of the open repository changed on disk (or, without a watcher, the poll came due):
  // read the repository again.
  useRepositoryWatcher(activeNewTabId === null && active ? active.root : null, (root) => reloadRepository(root));

  // Keys ------------------------------------------------------------------

  const runShortcut = useCallback(
    (command: ShortcutCommand) => {
      switch (command) {
        case "palette":
          setPaletteOpen((open) => !open);
          break;
        case "open":
          openNewTab("choose");
          break;
        case "terminal":
          toggleTerminal();
          break;
        case "history":
          showHistory();
          break;
        case "changes":
          showChanges();
          break;
      }
    },
    [openNewTab, showChanges, showHistory, toggleTerminal],
  );
  useShortcuts({ paletteOpen, hasRepository: active !== null, guideShown: false }, runShortcut);

  const comparison = { open: historyArea.comparisonOpen, dismiss: historyArea.dismissComparison };
  const escapeState = useRef({ overlay, tabMenu, chooserOpen, form, terminal: prefs.isTerminalOpen, centreOpen, paletteOpen, comparison });
  escapeState.current = { overlay, tabMenu, chooserOpen, form, terminal: prefs.isTerminalOpen, centreOpen, paletteOpen, comparison };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.ctrlKey) return;
      const state = escapeState.current;
      if (state.paletteOpen) return;
      const closable = state.overlay || state.comparison.open || state.tabMenu || state.chooserOpen || state.form || state.terminal || state.centreOpen;
      if (!closable) return;
      setOverlay(null);
      if (state.comparison.open) state.comparison.dismiss();
      setTabMenu(null);
      if (state.form) setForm(null);
      else if (state.chooserOpen) setChooserOpen(false);
      setPreference({ isTerminalOpen: false });
      setCentreOpen(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [setPreference]);

  // Only text fields and the terminal keep the system context menu.
  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      const target = event.target as HTMLElement | null;
      if (target?.closest("input, textarea, select, [contenteditable=''], [contenteditable='true'], [role=combobox], .terminal-output, .terminal-command-line")) {
        return;
      }
      event.preventDefault();
    };
    document.addEventListener("contextmenu", onContextMenu);
    return () => document.removeEventListener("contextmenu", onContextMenu);
  }, []);

  // Notification actions ---------------------------------------------------

  const runNotificationAction = useCallback(
    async (entry: NotificationEntry) => {
      setCentreOpen(false);
      const current = activeRef.current;
      if (entry.repositoryPath && (!current || current.root !== entry.repositoryPath)) {
        const tab = tabsRef.current.find((candidate) => candidate.kind === "repository" && candidate.root === entry.repositoryPath);
        if (!tab) {
          showMessage("El repositorio de esta notificación no está abierto.", "info");
          return;
        }
        await switchToTab(tab);
      }
      switch (entry.action?.kind) {
        case "fetch":
        case "pull":
        case "push":
          void runRemoteAction(entry.action.kind);
          break;
        case "retry": {
          const word = entry.operation?.toLowerCase();
          void runRemoteAction(word === "fetch" || word === "pull" ? word : "push");
          break;
        }
        case "open-remotes":
          setOverlay("remotes");
          break;
        case "resolve-merge":
        case "resolve-rebase":
          setPreference({ workspaceTab: "changes" });
          setSelection({ kind: "working-tree" });
          break;
        case "resolve-conflicts":
          showChanges();
          break;
        case "open-repository":
          openNewTab("choose");
          break;
        default:
          break;
      }
    },
    [openNewTab, runRemoteAction, setPreference, showChanges, showMessage, switchToTab],
  );

  // Palette ---------------------------------------------------------------

  const githubRepository = useMemo(() => {
    for (const remote of data.remotes) {
      const address = remoteWebAddress(remote.fetchUrl) ?? remoteWebAddress(remote.pushUrl);
      if (address?.provider === "GitHub") return address.url.replace(/^https:\/\/[^/]+\//, "");
    }
    return null;
  }, [data.remotes]);

  /** Runs a checkout in the active repository and shows its head afterwards. */
  const checkout = useCallback(
    (run: (root: string) => Promise<unknown>) => {
      const current = activeRef.current;
      if (!current) return;
      run(current.root).then(
        () => reloadRepository(current.root, "Checkout", { selectHead: true }),
        (error) => showMessage(errorMessage(error), "error"),
      );
    },
    [reloadRepository, showMessage],
  );

  // Built only while the palette is open: the list covers every loaded commit.
  const paletteEntries = useMemo(
    () =>
      !paletteOpen
        ? []
        : buildPaletteEntries(
            {
              saved,
              tabs,
              active,
              branches: data.branches,
              remoteBranches: data.remoteBranches,
              history: data.history,
              terminalOpen: prefs.isTerminalOpen,
              remoteActionRunning: remoteAction !== null,
              busy: remoteAction !== null || (active?.rebaseInProgress ?? false),
              dataLoading: data.loading,
              mergeStored: false,
              rebaseStored: false,
              branchOperationRunning: false,
              githubRepository,
              rewrittenBranch: null,
            },
            {
              openNewTab: (mode) => openNewTab(mode),
              openSettings: (section) => {
                setPaletteOpen(false);
                openSettings(section as SettingsSectionId | undefined);
              },
              openRecentRepository: (path) => void openRecentRepository(path),
              openRepositoryInTab: (root) => {
                void openRepositoryInTab(root).catch((error: unknown) => showMessage(errorMessage(error), "error"));
              },
              showHistory: () => {
                clearLayers();
                showHistory();
              },
              showChanges: () => {
                clearLayers();
                showChanges();
              },
              reloadRepository: () => {
                const current = activeRef.current;
                if (current) void reloadRepository(current.root).catch((error) => showMessage(errorMessage(error), "error"));
              },
              toggleTerminal,
              fetch: () => void runRemoteAction("fetch"),
              pull: () => void runRemoteAction("pull"),
              push: () => void runRemoteAction("push"),
              openMerge: () => undefined,
              openRebase: () => undefined,
              openManager: (manager) => {
                clearLayers();
                setOverlay(manager);
              },
              switchBranch: (name) => checkout((root) => BackendGateway.checkoutBranch(root, name)),
              openRemoteBranch: (name) => checkout((root) => BackendGateway.checkoutRemoteBranch(root, name)),
              selectCommit: (hash) => {
                clearLayers();
                showHistory();
                selectCommit(hash);
              },
            },
          ),
    [
      paletteOpen,
      saved,
      tabs,
      active,
      data,
      prefs.isTerminalOpen,
      remoteAction,
      githubRepository,
      openNewTab,
      openSettings,
      openRecentRepository,
      switchToTab,
      openRepositoryInTab,
      showMessage,
      clearLayers,
      showHistory,
      showChanges,
      reloadRepository,
      toggleTerminal,
      runRemoteAction,
      selectCommit,
      checkout,
    ],
  );

  // Render ------------------------------------------------------------------

  const settingsOpen = overlay === "settings";
  const activeTabRoot = activeNewTabId ?? (active ? tabs.find((tab) => tab.kind === "repository" && sameRepositoryPath(tab.root, active.root))?.root ?? null : null);
  const shellClass = [
    "app-shell",
    "redesign-shell",
    active ? "is-workspace" : "is-home",
    settingsOpen ? "is-settings-open" : "",
    chooserOpen ? "is-repository-setup-open" : "",
  ]
    .filter(Boolean)
    .join(" ");

  const sidebarLists: SidebarList[] = [
    { key: "branches", title: "Local", items: data.branches.map((branch) => branch.name), failed: data.failed.has("branches") },
    { key: "remotes", title: "Remote", items: data.remoteBranches, failed: data.failed.has("remoteBranches") },
    { key: "worktrees", title: "Worktrees", items: data.worktrees, failed: data.failed.has("worktrees") },
    { key: "pullRequests", title: "Pull Requests", items: [], failed: false },
    { key: "stashes", title: "Stashes", items: data.stashes, failed: data.failed.has("stashes") },
    { key: "tags", title: "Tags", items: data.tags, failed: data.failed.has("tags") },
  ];

  const settingsContent = {
    profiles: changesArea.identitySettings,
    integrations: <div className="settings-slot" data-slot="provider-connections" />,
    appearance: <AppearanceSection appearance={appearance} onChange={setAppearance} />,
    git: (
      <GitSection
        values={prefs}
        onChange={setPreference}
        autoFetch={{ error: null, lastSuccessAt: null }}
        onAutoFetchIntervalChosen={() => undefined}
        environmentSlot={<div className="settings-slot" data-slot="git-environment" />}
        mergeStrategySlot={<div className="settings-slot" data-slot="merge-strategy" />}
      />
    ),
    tools: (
      <>
        <div className="settings-slot" data-slot="external-editor" />
        <TerminalShellPanel shellId={prefs.terminalShellId} onChange={(terminalShellId) => setPreference({ terminalShellId })} />
      </>
    ),
    updates: <div className="settings-slot" data-slot="updates" />,
    help: (
      <>
        <QuickStartCard />
        <div className="settings-slot" data-slot="user-manual" />
      </>
    ),
  } satisfies Record<SettingsSectionId, React.ReactNode>;

  const formModal =
    form === "clone" ? (
      <RepositoryActionModal
        mode="clone"
        eyebrow="Git remoto"
        icon={<IconCloudDownload size={20} aria-hidden="true" />}
        title="Clonar un repositorio"
        description="Elige una cuenta o pega una URL para clonar en tu equipo."
        busy={false}
        onClose={() => !switching && setForm(null)}
      >
        <div className="settings-slot" data-slot="clone-form" />
      </RepositoryActionModal>
    ) : form === "create" ? (
      <RepositoryActionModal
        mode="create"
        eyebrow="Crear repositorio"
        icon={<IconPlus size={20} aria-hidden="true" />}
        title="Crear un repositorio"
        description="Elige dónde quieres crear tu repositorio."
        busy={formBusy}
        onClose={() => !switching && !formBusy && setForm(null)}
      >
        <CreateRepositoryForm
          onCreated={(root) => openRepositoryInTab(root).catch((error: unknown) => showMessage(errorMessage(error), "error"))}
          onCancel={() => !switching && setForm(null)}
          notifyError={(message, title) => showMessage(title ?? message, "error", title ? message : undefined)}
          onProgress={(progress) => (progress ? void showProgress(progress.title, progress.detail) : undefined)}
          onBusyChange={setFormBusy}
        />
      </RepositoryActionModal>
    ) : null;

  return (
    <div className={shellClass} {...shellProps}>
      <TopBar
        home={active === null}
        settingsOpen={settingsOpen}
        onBrand={goHome}
        onPalette={() => setPaletteOpen(true)}
        onSettings={() => {
          if (settingsOpen) {
            setOverlay(null);
            return;
          }
          openSettings();
        }}
        tabStrip={
          <TabStrip
            tabs={tabs}
            activeRoot={activeTabRoot}
            switching={switching}
            newTabDisabled={false}
            onSwitch={(tab) => void switchToTab(tab)}
            onClose={closeTab}
            onNewTab={() => openNewTab("choose")}
            onMove={(source, target, position) => setTabs((list) => moveTab(list, source, target, position))}
            onMenu={(tab, x, y) => setTabMenu({ tab, x, y })}
          />
        }
        notificationCenter={
          <NotificationCenter
            entries={notifications.entries}
            open={centreOpen}
            onOpenChange={setCentreOpen}
            onMarkRead={notifications.markRead}
            onMarkAllRead={notifications.markAllRead}
            onDismiss={notifications.dismissEntry}
            onClearHistory={notifications.clearHistory}
            onRunAction={(entry) => void runNotificationAction(entry)}
          />
        }
      />

      {chooserOpen && (
        <ErrorBoundary area="chooser">
          <RepositoryChooser
            switching={switching}
            formBusy={formBusy}
            onBack={() => {
              setChooserOpen(false);
              setForm(null);
              setActiveNewTabId(null);
            }}
            onOpenRepository={() => void openRepositoryWithDialog()}
            onOpenForm={(mode) => setForm(mode)}
          >
            {formModal}
          </RepositoryChooser>
        </ErrorBoundary>
      )}

      <main className="app-main" data-testid="main-window">
        {active ? (
          <ErrorBoundary area="workspace">
            <Workspace
              status={active}
              view={prefs.workspaceTab}
              onViewChange={(view: WorkspaceView) => setPreference({ workspaceTab: view })}
              terminalOpen={prefs.isTerminalOpen}
              onToggleTerminal={toggleTerminal}
              remoteActionRunning={remoteAction !== null}
              onFetch={() => void runRemoteAction("fetch")}
              onPull={() => void runRemoteAction("pull")}
              onPush={() => void runRemoteAction("push")}
              onMerge={() => undefined}
              onRebase={() => undefined}
              onOpenManager={(manager) => setOverlay(manager)}
              onShowWorkingTree={showChanges}
              leftCollapsed={prefs.isLeftSidebarCollapsed}
              leftWidth={prefs.leftSidebarWidth}
              rightCollapsed={prefs.isRightSidebarCollapsed}
              rightWidth={prefs.rightSidebarWidth}
              onLayoutChange={(change) =>
                setPreference({
                  ...(change.leftCollapsed !== undefined ? { isLeftSidebarCollapsed: change.leftCollapsed } : {}),
                  ...(change.leftWidth !== undefined ? { leftSidebarWidth: change.leftWidth } : {}),
                  ...(change.rightCollapsed !== undefined ? { isRightSidebarCollapsed: change.rightCollapsed } : {}),
                  ...(change.rightWidth !== undefined ? { rightSidebarWidth: change.rightWidth } : {}),
                })
              }
              expanded={prefs.expandedTools}
              onToggleSection={(section: SidebarSection) =>
                setPreference({ expandedTools: { ...prefs.expandedTools, [section]: !prefs.expandedTools[section] } })
              }
              lists={sidebarLists}
              firstLoad={data.firstLoad}
              historyBrowserShown={historyArea.browserShown}
              slots={{
                history: historyArea.history,
                rightSidebar: historyArea.rightSidebar,
                changes: changesArea.changes,
                stashes: changesArea.stashes,
              }}
            />
          </ErrorBoundary>
        ) : (
          <ErrorBoundary area="home">
            <HomeView
              saved={saved}
              savedLoading={savedLoading}
              savedError={savedError}
              switching={switching}
              removingPath={removingPath}
              version={__APP_VERSION__}
              onOpenRepository={() => void openRepositoryWithDialog()}
              onOpenRecent={(path) => void openRecentRepository(path)}
              onForgetRecent={(path) => void forgetRecentRepository(path)}
              onCreateRepository={() => openNewTab("create")}
              onOpenSettings={(section) => openSettings(section)}
              showMessage={showMessage}
              openExternalLink={openExternalLink}
            />
          </ErrorBoundary>
        )}
      </main>

      {settingsOpen && (
        <ErrorBoundary area="settings">
          <SettingsView
            section={settingsSection}
            onSectionChange={setSettingsSection}
            onExit={() => setOverlay(null)}
            content={settingsContent}
          />
        </ErrorBoundary>
      )}

      {tabMenu && (
        <TabMenu
          tab={tabMenu.tab}
          x={tabMenu.x}
          y={tabMenu.y}
          tabs={tabs}
          onClose={() => setTabMenu(null)}
          onCloseTab={closeTab}
          onCloseOthers={closeOtherTabs}
          onCloseRight={closeTabsToTheRight}
          showMessage={showMessage}
          openExternalLink={openExternalLink}
          onOpenTools={() => openSettings("tools")}
        />
      )}

      {historyArea.overlays}
      {changesArea.overlays}
      <CommandPalette open={paletteOpen} entries={paletteEntries} close={() => setPaletteOpen(false)} />
      <NotificationIsland store={notifications.store} hideProgress={switching || loadingOverlay !== null} />
      {loadingOverlay && <RepositoryLoadingOverlay state={loadingOverlay} />}
    </div>
  );
}

function TabMenu(props: {
  tab: RepositoryTab;
  x: number;
  y: number;
  tabs: readonly RepositoryTab[];
  onClose: () => void;
  onCloseTab: (tab: RepositoryTab) => void;
  onCloseOthers: (tab: RepositoryTab) => void;
  onCloseRight: (tab: RepositoryTab) => void;
  showMessage: ReturnType<typeof useNotifications>["showMessage"];
  openExternalLink: ReturnType<typeof createExternalLinkOpener>;
  onOpenTools: () => void;
}) {
  const { tab, tabs } = props;
  const links = useRemoteLinks(tab.root);
  const index = tabs.findIndex((candidate) => candidate.root === tab.root);
  const items = [
    ...repositoryMenuItems({
      repoPath: tab.root,
      links,
      showMessage: props.showMessage,
      openExternalLink: props.openExternalLink,
      openToolsSettings: props.onOpenTools,
      variant: "tab",
    }),
    { label: "Cerrar pestaña", separatorBefore: true, action: () => props.onCloseTab(tab) },
    { label: "Cerrar las otras pestañas", disabled: tabs.length <= 1, action: () => props.onCloseOthers(tab) },
    { label: "Cerrar las pestañas a la derecha", disabled: index === tabs.length - 1, action: () => props.onCloseRight(tab) },
  ];
  return (
    <ContextMenu
      label="Opciones del repositorio"
      subtitle={tab.name}
      x={props.x}
      y={props.y}
      items={items}
      onClose={props.onClose}
      closeOnOutsideClick
    />
  );
}
