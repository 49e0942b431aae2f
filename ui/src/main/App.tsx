import { useCallback, useEffect, useMemo } from "react";
import { useAppearance } from "../appearance";
import { useBranchArea } from "../branches";
import { RepositoryLoadingOverlay, TabStrip, TopBar, Workspace, type SidebarSection } from "../frame";
import { HomeView, RepositoryChooser, useCloneFlow } from "../home";
import { NotificationCenter, NotificationIsland, useNotifications } from "../notifications";
import { RemoteScreens } from "../remotes";
import { CommandPalette } from "../palette";
import { useSession } from "../session";
import { SettingsView } from "../settings";
import { GitStatusButton, StatusBar, useAutoFetch, useGitEnvironment } from "../status-bar";
import { errorMessage } from "../shared/backend";
import { autoFetchClient } from "../shared/backend/clients/autoFetch";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { createExternalLinkOpener, interceptExternalLinks } from "../shared/links";
import { sameRepositoryPath } from "../shared/repository";
import { useRepositoryWatcher, WatcherStatusItem } from "../workspace";
import { WorktreeManager } from "../worktrees";
import { useChangesArea } from "./ChangesArea";
import { useHistoryArea } from "./HistoryArea";
import { RepositoryFormModal } from "./RepositoryFormModal";
import { RepositoryUnavailable } from "./RepositoryUnavailable";
import { settingsContent } from "./SettingsContent";
import { branchChangeReload, sidebarListsOf } from "./sidebarLists";
import { useTagsArea } from "./TagsArea";
import { TabMenu } from "./TabMenu";
import { usePaletteEntries } from "./usePaletteEntries";
import { usePreferences } from "./usePreferences";
import { useRemoteAction, type RemoteAction } from "./useRemoteAction";
import { useSessionHost, useSessionStore } from "./useSessionStore";
import { useWindowActions } from "./useWindowActions";
import { useWindowKeys } from "./useWindowKeys";
import { useWindowLayers } from "./useWindowLayers";
import { useWorkspaceRestore } from "./useWorkspaceRestore";

declare const __APP_VERSION__: string;

/** The main window: frame, tabs, home view, settings and the layers above them. */
export function App() {
  const { appearance, setAppearance, shellProps } = useAppearance();
  const { prefs, setPrefs, setPreference } = usePreferences();
  const layers = useWindowLayers();
  const store = useSessionStore();
  const session = useSession(store);
  const { active, data, tabs, switching } = session;
  const notifications = useNotifications(active ? { root: active.root, name: active.name, branch: active.branch } : null);
  const { showMessage, showProgress, clearMessages } = notifications;
  useSessionHost(store, notifications, layers, setPrefs);

  const openExternalLink = useMemo(() => createExternalLinkOpener(showMessage), [showMessage]);
  useEffect(() => interceptExternalLinks(openExternalLink), [openExternalLink]);

  const remote = useRemoteAction({ store, session, notifications, layers, setPreference });
  const { run: runRemote } = remote;
  const runRemoteAction = useCallback((kind: RemoteAction) => void runRemote(kind), [runRemote]);
  const actions = useWindowActions({ store, layers, setPreference, setPrefs, showMessage, showProgress, runRemoteAction, promptPublishBranch: remote.promptPublishCurrent });
  const reportFailure = (error: unknown) => showMessage(errorMessage(error), "error");

  useWorkspaceRestore({ store, session, prefs, setPrefs, setPreference, appearance, setAppearance, showMessage });
  // Files of the open repository changed on disk (or, without a watcher, the poll came due): read it again.
  const watchStatus = useRepositoryWatcher(session.newTabId === null && active ? active.root : null, (root) => store.reload(root));
  // The background fetch on the chosen interval. The restore is not reported yet: until it is, the
  // interval (0 until the saved workspace is read) and the opening's loading hold the timer back.
  const autoFetch = useAutoFetch({
    repository: active,
    upstream: data.branches.find((branch) => branch.current)?.upstream ?? null,
    hasRemote: data.remotes.length > 0,
    intervalMinutes: prefs.autoFetchIntervalMinutes,
    restored: true,
    reloading: data.loading || session.loading !== null,
    synchronising: remote.running !== null,
    fetch: autoFetchClient.fetch,
    reload: (root) => store.reload(root, { operation: "Pull", lists: ["branches", "remoteBranches", "history", "tags"] }),
    showMessage,
    // The synchronisation's own quiet fetch: it marks the bar busy and keeps the results.
    quietFetch: { run: () => runRemote("fetch", { quiet: true }), results: remote.automaticFetch },
  });
  const gitEnvironment = useGitEnvironment();
  const gitButton = (
    <GitStatusButton
      check={{ status: gitEnvironment.status, environment: gitEnvironment.environment, installing: false }}
      onOpen={() => actions.openSettings("git")}
    />
  );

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
    showChanges: actions.showChanges,
    showMessage,
    showProgress,
    clearMessages,
    openExternalLink,
    workingTreePanel: changesArea.workingTreePanel,
    closeLocalDiff: changesArea.closeLocalDiff,
  });

  const cloneFlow = useCloneFlow({ tabs, newTabId: session.newTabId, busy: switching || session.loading !== null, openInTab: store.openInTab, showMessage, showProgress });

  const branchArea = useBranchArea({
    repoPath: active?.root ?? null,
    statusBranch: active?.branch ?? null,
    branches: data.branches,
    remoteBranches: data.remoteBranches,
    remotes: data.remotes,
    firstLoad: data.firstLoad,
    loading: data.loading,
    managerOpen: layers.overlay === "branches",
    openManager: () => actions.openManager("branches"),
    closeManager: () => layers.setOverlay(null),
    closePanels: () => layers.setOverlay(null),
    reload: (change) => (active ? branchChangeReload(active.root, store.reload)(change) : Promise.resolve()),
    showMessage,
    showProgress,
    clearMessages,
    syncRunning: remote.running !== null,
    comparisonLoading: false,
    flows: {
      compare: () => showMessage("La comparación de ramas no está disponible en esta ventana.", "error"),
      publish: (branch, remoteName) => {
        const record = data.branches.find((item) => item.name === branch);
        if (record) void remote.publishBranchFlow(record, remoteName ?? null);
      },
      createTag: (branch, mode) => tagsArea.openTagDialog({ kind: "branch", branch }, mode),
      createWorktree: () => actions.openManager("worktrees"),
      addRemote: () => layers.setOverlay("remote-create"),
      manageRemote: () => layers.setOverlay("remotes"),
      openExternalLink,
    },
  });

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
  });

  const settingsOpen = layers.overlay === "settings";
  const activeTabRoot =
    session.newTabId ??
    (active ? tabs.find((tab) => tab.kind === "repository" && sameRepositoryPath(tab.root, active.root))?.root ?? null : session.unavailable?.root ?? null);
  const unavailableTab = session.unavailable ? tabs.find((tab) => tab.root === session.unavailable?.root) ?? null : null;
  const shellClass = ["app-shell", "redesign-shell", active ? "is-workspace" : "is-home", settingsOpen ? "is-settings-open" : "", layers.chooserOpen ? "is-repository-setup-open" : ""]
    .filter(Boolean)
    .join(" ");

  const statusBar = (
    <StatusBar
      watcher={<WatcherStatusItem status={watchStatus} />}
      autoFetch={{ intervalMinutes: prefs.autoFetchIntervalMinutes, hasRemote: data.remotes.length > 0, results: autoFetch.results }}
      git={gitButton}
      version={__APP_VERSION__}
    />
  );

  return (
    <div className={shellClass} {...shellProps}>
      <TopBar
        home={active === null}
        settingsOpen={settingsOpen}
        onBrand={actions.goHome}
        onPalette={() => layers.setPaletteOpen(true)}
        onSettings={() => (settingsOpen ? layers.setOverlay(null) : actions.openSettings())}
        tabStrip={
          <TabStrip
            tabs={tabs}
            activeRoot={activeTabRoot}
            switching={switching}
            newTabDisabled={layers.formBusy}
            onSwitch={(tab) => void store.switchTo(tab)}
            onClose={(tab) => actions.closeTabs(tab)}
            onNewTab={() => actions.openNewTab("choose")}
            onMove={store.moveTab}
            onMenu={(tab, x, y) => layers.setTabMenu({ tab, x, y })}
          />
        }
        notificationCenter={
          <NotificationCenter
            entries={notifications.entries}
            open={layers.centreOpen}
            onOpenChange={layers.setCentreOpen}
            onMarkRead={notifications.markRead}
            onMarkAllRead={notifications.markAllRead}
            onDismiss={notifications.dismissEntry}
            onClearHistory={notifications.clearHistory}
            onRunAction={(entry) => void actions.runNotificationAction(entry)}
          />
        }
      />

      {layers.chooserOpen && (
        <ErrorBoundary area="chooser">
          <RepositoryChooser
            switching={switching}
            formBusy={layers.formBusy}
            onBack={actions.leaveChooser}
            onOpenRepository={() => void actions.openRepositoryWithDialog()}
            onOpenForm={(mode) => layers.setForm(mode)}
          >
            <RepositoryFormModal
              form={layers.form}
              switching={switching}
              busy={layers.formBusy}
              onBusyChange={layers.setFormBusy}
              onClose={() => layers.setForm(null)}
              onCreated={(root) => void store.openInTab(root).catch(reportFailure)}
              showMessage={showMessage}
              showProgress={showProgress}
              runClone={cloneFlow.run}
              onOpenIntegrations={() => actions.openSettings("integrations")}
              openLink={(url, label) => void openExternalLink(url, label)}
            />
          </RepositoryChooser>
        </ErrorBoundary>
      )}

      <main className="app-main" data-testid="main-window">
        {active ? (
          <ErrorBoundary area="workspace">
            <Workspace
              status={active}
              view={prefs.workspaceTab}
              onViewChange={(view) => setPreference({ workspaceTab: view })}
              terminalOpen={prefs.isTerminalOpen}
              onToggleTerminal={actions.toggleTerminal}
              remoteActionRunning={remote.running !== null}
              onFetch={() => runRemoteAction("fetch")}
              onPull={() => runRemoteAction("pull")}
              onPush={() => runRemoteAction("push")}
              onMerge={() => undefined}
              onRebase={() => undefined}
              onOpenManager={actions.openManager}
              onShowWorkingTree={actions.showChanges}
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
              onToggleSection={(section: SidebarSection) => setPreference({ expandedTools: { ...prefs.expandedTools, [section]: !prefs.expandedTools[section] } })}
              lists={sidebarListsOf(
                data,
                { repoPath: active.root, showProgress, reloadRepository: store.reload, repositoryActionRunning: remote.running !== null },
                { localRows: branchArea.localRows, remoteRows: branchArea.remoteRows, onAddRemote: () => layers.setOverlay("remote-create") },
                tagsArea.sidebarRows,
              )}
              firstLoad={data.firstLoad}
              historyBrowserShown={historyArea.browserShown}
              slots={{ history: historyArea.history, rightSidebar: historyArea.rightSidebar, changes: changesArea.changes, stashes: changesArea.stashes, branches: branchArea.view, tags: tagsArea.view, statusBar }}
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
            content={settingsContent({ identitySettings: changesArea.identitySettings, appearance, setAppearance, prefs, setPreference })}
          />
        </ErrorBoundary>
      )}

      {layers.tabMenu && (
        <TabMenu
          tab={layers.tabMenu.tab}
          x={layers.tabMenu.x}
          y={layers.tabMenu.y}
          tabs={tabs}
          onClose={() => layers.setTabMenu(null)}
          onCloseTab={(tab) => actions.closeTabs(tab)}
          onCloseOthers={(tab) => actions.closeTabs(tab, "others")}
          onCloseRight={(tab) => actions.closeTabs(tab, "right")}
          showMessage={showMessage}
          openExternalLink={openExternalLink}
          onOpenTools={() => actions.openSettings("tools")}
        />
      )}

      {historyArea.overlays}
      {branchArea.overlays}
      {changesArea.overlays}
      {tagsArea.dialog}
      {remote.overlays}
      {active && (
        <RemoteScreens
          key={active.root}
          screen={layers.overlay}
          setScreen={layers.setOverlay}
          repoPath={active.root}
          remotes={data.remotes}
          loading={data.firstLoad}
          syncRunning={remote.running !== null}
          reloadRemotes={() => store.reload(active.root, { lists: ["remotes", "remoteBranches"] })}
          showMessage={showMessage}
          showProgress={showProgress}
          openExternalLink={openExternalLink}
          openIntegrations={() => actions.openSettings("integrations")}
        />
      )}
      {active && layers.overlay === "worktrees" && (
        <WorktreeManager
          key={active.root}
          repoPath={active.root}
          repoName={active.name}
          branches={data.branches}
          session={store}
          onClose={() => layers.setOverlay(null)}
          showMessage={showMessage}
          showProgress={showProgress}
        />
      )}
      <CommandPalette open={layers.paletteOpen} entries={paletteEntries} close={() => layers.setPaletteOpen(false)} />
      <NotificationIsland store={notifications.store} hideProgress={switching || session.loading !== null || remote.cardShown} />
      {session.loading && <RepositoryLoadingOverlay state={session.loading} />}
      {cloneFlow.cloning && !session.loading && <RepositoryLoadingOverlay state={{ kind: "clone", name: cloneFlow.cloning.name, stage: "receive" }} />}
    </div>
  );
}
