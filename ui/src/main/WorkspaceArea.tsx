// The active repository's workspace: the frame with its command bar, sidebars and views, each
// area's screens mounted into its slots.
import type { ReactNode } from "react";
import { Workspace, type FramePreferences, type SidebarSection } from "../frame";
import type { RepositoryData, SessionStore } from "../session";
import type { ShowProgress } from "../shared/notify";
import type { RepositoryStatus } from "../shared/repository";
import type { useChangesArea } from "./ChangesArea";
import type { BranchesArea } from "./BranchesArea";
import type { HistoryArea } from "./HistoryArea";
import { sidebarListsOf } from "./sidebarLists";
import type { PullRequestArea } from "./PullRequestArea";
import type { TagsArea } from "./TagsArea";
import { TerminalDock } from "../terminal";
import type { OperationFlows } from "./useOperationFlows";
import type { RemoteAction, useRemoteAction } from "./useRemoteAction";
import type { WindowActions } from "./useWindowActions";
import type { WindowLayers } from "./useWindowLayers";

export interface WorkspaceAreaProps {
  active: RepositoryStatus;
  data: RepositoryData;
  prefs: FramePreferences;
  setPreference: (change: Partial<FramePreferences>) => void;
  actions: WindowActions;
  layers: WindowLayers;
  store: SessionStore;
  remote: ReturnType<typeof useRemoteAction>;
  runRemoteAction: (kind: RemoteAction) => void;
  showProgress: ShowProgress;
  areas: { history: HistoryArea; changes: ReturnType<typeof useChangesArea>; branches: BranchesArea; tags: TagsArea; operations: OperationFlows };
  statusBar: ReactNode;
  /** The sidebar's pull-request section. */
  pullRequests?: PullRequestArea["section"];
}

export function WorkspaceArea({ active, data, prefs, setPreference, actions, layers, store, remote, runRemoteAction, showProgress, areas, statusBar, pullRequests }: WorkspaceAreaProps) {
  const { history, changes, branches, tags } = areas;
  return (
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
      onMerge={areas.operations.merge.open}
      onRebase={areas.operations.rebase.open}
      integration={{ mergePending: areas.operations.merge.pending, rebasePending: areas.operations.rebase.pending, busy: areas.operations.busy }}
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
        {
          localRows: branches.localRows,
          remoteRows: branches.remoteRows,
          onAddRemote: () => layers.setOverlay("remote-create"),
          worktrees: branches.worktreeHost ?? undefined,
        },
        tags.sidebarRows,
        pullRequests,
      )}
      firstLoad={data.firstLoad}
      historyBrowserShown={history.browserShown}
      slots={{
        history: history.history,
        rightSidebar: history.rightSidebar,
        changes: changes.changes,
        stashes: changes.stashes,
        branches: branches.view,
        tags: tags.view,
        statusBar,
        syncBar: remote.bar,
        terminal: <TerminalDock key={active.root} repoPath={active.root} repoName={active.name} shellId={prefs.terminalShellId} onClose={() => setPreference({ isTerminalOpen: false })} />,
      }}
    />
  );
}
