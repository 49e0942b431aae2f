import { useCallback, useEffect, useMemo } from "react";
import { useAppearance } from "../appearance";
import { RepositoryLoadingOverlay } from "../frame";
import { IntroductionLayers, Mascot, MascotPeek } from "../guides";
import { HomeView, useCloneFlow } from "../home";
import { IntegrationsSection } from "../integrations";
import { NotificationIsland, useNotifications } from "../notifications";
import { CommandPalette } from "../palette";
import { useSession } from "../session";
import { SettingsView } from "../settings";
import { useAppUpdater, useUpdateToast } from "../updates";
import { isDesktopShell } from "../shared/bridge";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { ConfirmLayer } from "../shared/confirm";
import { createExternalLinkOpener, interceptExternalLinks } from "../shared/links";
import { keepFocusInModals } from "../shared/modalFocus";
import { useChangesArea } from "./ChangesArea";
import { useBranchesArea } from "./BranchesArea";
import { ManagerLayers } from "./ManagerLayers";
import { useHistoryArea } from "./HistoryArea";
import { RepositoryUnavailable } from "./RepositoryUnavailable";
import { settingsContent } from "./SettingsContent";
import { useTagsArea } from "./TagsArea";
import { useIntroductionArea } from "./useIntroductionArea";
import { useOperationFlows } from "./useOperationFlows";
import { usePaletteEntries } from "./usePaletteEntries";
import { usePreferences } from "./usePreferences";
import { usePullRequestArea } from "./PullRequestArea";
import { useRemoteAction, type RemoteAction } from "./useRemoteAction";
import { useSessionHost, useSessionStore } from "./useSessionStore";
import { useStaleLockFollowUp } from "./useStaleLockFollowUp";
import { useStatusArea } from "./useStatusArea";
import { useWindowActions } from "./useWindowActions";
import { useWindowKeys } from "./useWindowKeys";
import { useWindowLayers } from "./useWindowLayers";
import { useWorkspaceRestore } from "./useWorkspaceRestore";
import { WindowChrome } from "./WindowChrome";
import { WorkspaceArea } from "./WorkspaceArea";

declare const __APP_VERSION__: string;

/** The main window: frame, tabs, home view, settings and the layers above them. */
export function App() {
  const { appearance, setAppearance, shellProps } = useAppearance();
  const { prefs, setPrefs, setPreference, restorePreferences } = usePreferences();
  const layers = useWindowLayers();
  const store = useSessionStore();
  const session = useSession(store);
  const { active, data, tabs, switching } = session;
  const lockFollowUp = useStaleLockFollowUp(useCallback((root: string) => store.reload(root, { operation: "Eliminar bloqueo" }), [store]));
  const notifications = useNotifications(active ? { root: active.root, name: active.name, branch: active.branch } : null, lockFollowUp);
  const { showMessage, showProgress, clearMessages } = notifications;
  useSessionHost(store, notifications, layers, setPrefs);

  const openExternalLink = useMemo(() => createExternalLinkOpener(showMessage), [showMessage]);
  useEffect(() => interceptExternalLinks(openExternalLink), [openExternalLink]);
  useEffect(() => keepFocusInModals(), []);

  const operations = useOperationFlows({ active, data, store, layers, prefs, setPreference, notifications });
  const remote = useRemoteAction({ store, session, notifications, layers, setPreference, flowBusy: operations.busy });
  const { run: runRemote } = remote;
  const runRemoteAction = useCallback((kind: RemoteAction) => void runRemote(kind), [runRemote]);
  const pullRequestArea = usePullRequestArea({ session, layers, remote, expanded: prefs.expandedTools.pullRequests, openExternalLink });
  const actions = useWindowActions({ store, layers, setPreference, setPrefs, showMessage, showProgress, runRemoteAction, promptPublishBranch: remote.promptPublishCurrent, operations });

  const updater = useAppUpdater({ supported: isDesktopShell() });
  useUpdateToast(updater, showMessage, () => actions.openSettings("updates"));

  const restored = useWorkspaceRestore({ store, session, prefs, restorePreferences, setPreference, appearance, setAppearance, showMessage });
  const { statusBar, gitButton, autoFetchSettings } = useStatusArea({
    restored,
    session,
    intervalMinutes: prefs.autoFetchIntervalMinutes,
    store,
    remote,
    openGitSettings: () => actions.openSettings("git"),
    showMessage,
  });

  const changesArea = useChangesArea({
    status: active,
    branches: data.branches,
    remotes: data.remotes,
    stashes: data.stashes,
    dataLoading: data.loading,
    compactFileTreePaths: prefs.compactFileTreePaths,
    commitAndPushByDefault: prefs.commitAndPushByDefault,
    settingsOpen: layers.overlay === "settings",
    repositoryActionRunning: remote.running !== null,
    reloadRepository: store.reload,
    showHistory: actions.showHistory,
    openExternalLink,
    openProfiles: () => actions.openSettings("profiles"),
    openIntegrations: () => layers.setSettingsSection("integrations"),
    showMessage,
    showProgress,
    conflictPath: layers.conflictPath,
    setConflictPath: layers.setConflictPath,
    onOpenMergeResolution: operations.merge.open,
    onOpenRebaseResolution: operations.rebase.open,
  });
  // Before the history: its commit menu opens the tag dialog through `tagsArea.openTagDialog`.
  const tagsArea = useTagsArea({
    status: active,
    tags: data.tags,
    remotes: data.remotes,
    history: data.history,
    firstLoad: data.firstLoad,
    dataLoading: data.loading,
    syncRunning: remote.running !== null,
    dialogOpen: layers.overlay === "tags",
    openDialog: () => layers.setOverlay("tags"),
    closeDialog: () => layers.setOverlay(null),
    goToCommit: (hash) => {
      actions.showHistory();
      store.selectCommit(hash);
    },
    configureRemote: () => layers.setOverlay("remote-create"),
    reloadRepository: store.reload,
    showMessage,
    showProgress,
    pushTag: remote.pushTagToRemote,
    pushMarker: remote.marker,
  });
  const historyArea = useHistoryArea({
    status: active,
    history: data.history,
    branches: data.branches,
    remotes: data.remotes,
    dataLoading: data.loading,
    firstLoad: data.firstLoad,
    selection: session.selection,
    setSelection: store.setSelection,
    selectCommit: store.selectCommit,
    rightSidebarCollapsed: prefs.isRightSidebarCollapsed,
    showCommitReferences: prefs.showCommitReferences,
    compactFileTreePaths: prefs.compactFileTreePaths,
    reloadRepository: store.reload,
    showConflicts: (firstConflictPath) => {
      actions.showChanges();
      if (firstConflictPath !== null) layers.setConflictPath(firstConflictPath);
    },
    showMessage,
    showProgress,
    clearMessages,
    openExternalLink,
    workingTreePanel: changesArea.workingTreePanel,
    closeLocalDiff: changesArea.closeLocalDiff,
    // The branch area is made below; these run on a click, once it exists.
    commitMenu: {
      createBranch: (entry) => branchArea.createFrom(entry.hash),
      createWorktree: (entry) => layers.openWorktrees({ commit: { hash: entry.hash, shortHash: entry.shortHash, subject: entry.subject } }),
      createTag: (entry, annotated) =>
        tagsArea.openTagDialog({ kind: "commit", hash: entry.hash, shortHash: entry.shortHash, subject: entry.subject }, annotated ? "annotated" : "lightweight"),
      tagBusy: remote.running !== null,
    },
  });

  const cloneFlow = useCloneFlow({ tabs, newTabId: session.newTabId, busy: switching || session.loading !== null, openInTab: store.openInTab, showMessage, showProgress });

  const introduction = useIntroductionArea(session, layers, actions, restored);

  const branchArea = useBranchesArea({ session, store, layers, actions, notifications, remote, history: historyArea, tags: tagsArea, operations, openExternalLink });

  useWindowKeys({
    layers,
    actions,
    hasRepository: active !== null,
    terminalOpen: prefs.isTerminalOpen,
    closeTerminal: () => setPreference({ isTerminalOpen: false }),
    comparison: { open: historyArea.comparisonOpen, dismiss: historyArea.dismissComparison },
  });
  const paletteEntries = usePaletteEntries({
    store,
    session,
    layers,
    actions,
    terminalOpen: prefs.isTerminalOpen,
    remoteAction: remote.running,
    runRemoteAction,
    showMessage,
    branches: { checkout: branchArea.actions.checkout, checkoutRemote: branchArea.actions.checkoutRemote, busy: branchArea.busy },
    rewrittenBranch: remote.rebasePushState?.branch ?? null,
    operations,
  });

  const settingsOpen = layers.overlay === "settings";
  const unavailableTab = session.unavailable ? tabs.find((tab) => tab.root === session.unavailable?.root) ?? null : null;
  const shellClass = ["app-shell", "redesign-shell", active ? "is-workspace" : "is-home", settingsOpen ? "is-settings-open" : "", layers.chooserOpen ? "is-repository-setup-open" : ""]
    .filter(Boolean)
    .join(" ");

  return (
    <div className={shellClass} {...shellProps}>
      <WindowChrome
        session={session}
        store={store}
        layers={layers}
        actions={actions}
        notifications={notifications}
        settingsOpen={settingsOpen}
        runClone={cloneFlow.run}
        showMessage={showMessage}
        showProgress={showProgress}
        openExternalLink={openExternalLink}
      />

      <main className="app-main" data-testid="main-window">
        {active ? (
          <ErrorBoundary area="workspace">
            <WorkspaceArea
              active={active}
              data={data}
              prefs={prefs}
              setPreference={setPreference}
              actions={actions}
              layers={layers}
              store={store}
              remote={remote}
              runRemoteAction={runRemoteAction}
              showProgress={showProgress}
              areas={{ history: historyArea, changes: changesArea, branches: branchArea, tags: tagsArea, operations }}
              statusBar={statusBar}
              pullRequests={pullRequestArea.section}
            />
          </ErrorBoundary>
        ) : session.unavailable && unavailableTab && session.newTabId === null ? (
          <RepositoryUnavailable
            repository={session.unavailable}
            saved={session.recent.list}
            removing={session.recent.removing}
            switching={switching}
            onRetry={() => void store.switchTo(unavailableTab)}
            onCloseTab={() => actions.closeTabs(unavailableTab)}
            onForget={(path) => void store.forgetRecent(path)}
          />
        ) : (
          <ErrorBoundary area="home">
            <HomeView
              saved={session.recent.list}
              savedLoading={session.recent.loading}
              savedError={session.recent.error}
              unavailable={session.recent.unavailable}
              switching={switching}
              removingPath={session.recent.removing}
              version={__APP_VERSION__}
              gitStatusSlot={gitButton}
              onOpenRepository={() => void actions.openRepositoryWithDialog()}
              onOpenRecent={(path) => void store.openRecent(path)}
              onForgetRecent={(path) => void store.forgetRecent(path)}
              onCreateRepository={() => actions.openNewTab("create")}
              onOpenSettings={(section) => actions.openSettings(section)}
              showMessage={showMessage}
              openExternalLink={openExternalLink}
              mascotSlot={<MascotPeek className="home-peek" />}
            />
          </ErrorBoundary>
        )}
      </main>

      {settingsOpen && (
        <ErrorBoundary area="settings">
          <SettingsView
            section={layers.settingsSection}
            onSectionChange={layers.setSettingsSection}
            onExit={() => layers.setOverlay(null)}
            mascotSlot={<Mascot scene="greeting" loop className="settings-mascot" />}
            integrations={<IntegrationsSection openExternalLink={openExternalLink} offlinePicture={<Mascot scene="offline" />} />}
            content={settingsContent({ identitySettings: changesArea.identitySettings, appearance, setAppearance, prefs, setPreference, autoFetch: autoFetchSettings, openExternalLink, startQuickGuide: introduction.startQuickGuide, startTour: introduction.startTour, updater })}
          />
        </ErrorBoundary>
      )}
      {operations.overlays}
      {historyArea.overlays}
      {branchArea.overlays}
      {changesArea.overlays}
      {tagsArea.dialog}
      {remote.overlays}
      {pullRequestArea.dialog}
      {active && (
        <ManagerLayers
          active={active}
          data={data}
          layers={layers}
          store={store}
          syncRunning={remote.running !== null}
          showMessage={showMessage}
          showProgress={showProgress}
          openExternalLink={openExternalLink}
          openIntegrations={() => actions.openSettings("integrations")}
          focusRemote={branchArea.focusRemote}
        />
      )}
      <IntroductionLayers introduction={introduction} />
      <CommandPalette open={layers.paletteOpen} entries={paletteEntries} close={() => layers.setPaletteOpen(false)} />
      <NotificationIsland
        store={notifications.store}
        hideProgress={switching || session.loading !== null || remote.cardShown}
        conflictEditorOpen={operations.editing || (active !== null && layers.conflictPath !== null)}
      />
      {session.loading && <RepositoryLoadingOverlay state={session.loading} />}
      {cloneFlow.cloning && !session.loading && <RepositoryLoadingOverlay state={{ kind: "clone", name: cloneFlow.cloning.name, stage: "receive" }} />}
      <ConfirmLayer />
    </div>
  );
}
