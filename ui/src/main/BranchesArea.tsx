// The branch area of the window: the sidebar's branch sections, the manager and the branch
// dialogs, with their menu entries handed to the other flows of the window.
import { useEffect, useMemo, useState } from "react";
import { useBranchArea, type BranchArea } from "../branches";
import type { useNotifications } from "../notifications";
import type { RepositoryData, SessionState, SessionStore } from "../session";
import { errorMessage } from "../shared/backend";
import { failureOptions } from "../shared/notify";
import type { OpenExternalLink } from "../shared/links";
import type { HistoryArea } from "./HistoryArea";
import { branchChangeReload, type SidebarWorktreeHost } from "./sidebarLists";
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

/** The branch area, and the remote the remote manager opens on when a branch menu asked for one. */
export interface BranchesArea extends BranchArea {
  focusRemote: string | null;
  /** What the sidebar's Worktrees section needs: opening a worktree in a tab, and the manager. */
  worktreeHost: SidebarWorktreeHost | null;
}

/**
 * The branches linked worktrees have checked out (the main worktree's is the repository's own);
 * null until the worktrees are known.
 */
export function linkedWorktreeBranches(data: Pick<RepositoryData, "worktrees" | "firstLoad" | "failed">): ReadonlySet<string> | null {
  if (data.firstLoad || data.failed.has("worktrees")) return null;
  return new Set(data.worktrees.filter((worktree) => !worktree.isMain && worktree.branch !== null).map((worktree) => worktree.branch as string));
}

export function useBranchesArea({ session, store, layers, actions, notifications, remote, history, tags, operations, openExternalLink }: BranchesAreaInput): BranchesArea {
  const { active, data } = session;
  const { worktrees, firstLoad, failed } = data;
  const worktreeBranches = useMemo(() => linkedWorktreeBranches({ worktrees, firstLoad, failed }), [worktrees, firstLoad, failed]);
  // The remote a branch menu's "Administrar remoto {}" asked for; forgotten once the remote screens close.
  const [focusRemote, setFocusRemote] = useState<string | null>(null);
  const remoteScreenShown = layers.overlay === "remotes" || layers.overlay === "remote-create";
  useEffect(() => {
    if (!remoteScreenShown) setFocusRemote(null);
  }, [remoteScreenShown]);
  const area = useBranchArea({
    repoPath: active?.root ?? null,
    statusBranch: active?.branch ?? null,
    branches: data.branches,
    remoteBranches: data.remoteBranches,
    remotes: data.remotes,
    worktreeBranches,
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
      manageRemote: (remoteName) => {
        layers.setOverlay("remotes");
        setFocusRemote(remoteName);
      },
      openExternalLink,
      merge: operations.merge.openWithBranches,
      rebase: operations.rebase.openWithBranches,
    },
    // A held merge or rebase keeps both menu entries closed until it is resolved.
    mergeBusy: operations.busy || operations.merge.pending,
    rebaseBusy: operations.busy || operations.rebase.pending,
    onDropBranch: operations.merge.dropBranch,
  });
  const root = active?.root ?? null;
  const { openInTab } = store;
  const { openManager } = actions;
  const { showMessage } = notifications;
  const worktreeHost = useMemo<SidebarWorktreeHost | null>(
    () =>
      root === null
        ? null
        : {
            repoPath: root,
            openFolder: (path) => void openInTab(path).catch((error: unknown) => showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error))),
            openManager: () => openManager("worktrees"),
          },
    [root, openInTab, openManager, showMessage],
  );
  return { ...area, focusRemote, worktreeHost };
}
