// The branch area of the window: the sidebar's branch sections, the manager and the branch
// dialogs, with their menu entries handed to the other flows of the window.
import { useBranchArea, type BranchArea } from "../branches";
import type { useNotifications } from "../notifications";
import type { SessionState, SessionStore } from "../session";
import type { OpenExternalLink } from "../shared/links";
import type { HistoryArea } from "./HistoryArea";
import { branchChangeReload } from "./sidebarLists";
import type { TagsArea } from "./TagsArea";
import type { OperationFlows } from "./useOperationFlows";
import type { useRemoteAction } from "./useRemoteAction";
import type { WindowActions } from "./useWindowActions";
import type { WindowLayers } from "./useWindowLayers";

export interface BranchesAreaInput {
  session: SessionState;
  store: SessionStore;
  layers: WindowLayers;
  actions: WindowActions;
  notifications: Pick<ReturnType<typeof useNotifications>, "showMessage" | "showProgress" | "clearMessages">;
  remote: ReturnType<typeof useRemoteAction>;
  history: HistoryArea;
  tags: TagsArea;
  operations: OperationFlows;
  openExternalLink: OpenExternalLink;
}

export function useBranchesArea({ session, store, layers, actions, notifications, remote, history, tags, operations, openExternalLink }: BranchesAreaInput): BranchArea {
  const { active, data } = session;
  return useBranchArea({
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
    showMessage: notifications.showMessage,
    showProgress: notifications.showProgress,
    clearMessages: notifications.clearMessages,
    syncRunning: remote.running !== null,
    comparisonLoading: history.comparisonLoading,
    flows: {
      compare: history.compareBranches,
      publish: (branch, remoteName) => {
        const record = data.branches.find((item) => item.name === branch);
        if (record) void remote.publishBranchFlow(record, remoteName ?? null);
      },
      createTag: (branch, mode) => tags.openTagDialog({ kind: "branch", branch }, mode),
      createWorktree: (branch) => layers.openWorktrees({ branch }),
      addRemote: () => layers.setOverlay("remote-create"),
      manageRemote: () => layers.setOverlay("remotes"),
      openExternalLink,
      merge: operations.merge.openWithBranches,
      rebase: operations.rebase.openWithBranches,
    },
    mergeBusy: operations.busy,
    rebaseBusy: operations.busy,
    onDropBranch: operations.merge.dropBranch,
  });
}
