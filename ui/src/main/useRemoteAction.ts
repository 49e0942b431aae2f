// The synchronisation of the active repository in the window: fetch, pull,
// push and the publish flow of the synchronisation area, fed with the session,
// the notifications, the commit box's state and the window's layers.

import { createElement, Fragment, useCallback, useMemo } from "react";
import { isCommitInProgress, useCommitInProgress, useCommitPushRunning } from "../commit-box";
import type { FramePreferences } from "../frame";
import type { Notifications } from "../notifications";
import type { SessionState, SessionStore } from "../session";
import { useConfirmAction } from "../shared/confirm";
import { PublishBranchDialog, SyncBar, SyncProgressCard, syncButtons, useSync, type SyncAction } from "../sync";
import type { WindowLayers } from "./useWindowLayers";

export type RemoteAction = SyncAction;

export interface RemoteActionInput {
  store: SessionStore;
  session: SessionState;
  notifications: Notifications;
  layers: WindowLayers;
  setPreference: (change: Partial<FramePreferences>) => void;
  /** True while a merge or rebase action of the flows runs. */
  flowBusy: boolean;
}

export function useRemoteAction({ store, session, notifications, layers, setPreference, flowBusy }: RemoteActionInput) {
  const { active, data } = session;
  const root = active?.root ?? "";
  const commitPushRunning = useCommitPushRunning(root);
  const commitAnimating = useCommitInProgress(root);
  const confirmAction = useConfirmAction();
  const { setOverlay, setConflictPath, setPaletteOpen } = layers;

  const showChanges = useCallback(() => {
    setOverlay(null);
    setPaletteOpen(false);
    setPreference({ workspaceTab: "changes" });
    store.selectWorkingTree();
  }, [setOverlay, setPaletteOpen, setPreference, store]);

  const sync = useSync({
    active,
    branches: data.branches,
    remotes: data.remotes,
    // A transfer may move any branch, tag or commit: every list is read again.
    reload: useCallback((at: string) => store.reload(at, { operation: "Pull" }), [store]),
    selectCommit: store.selectCommit,
    showMessage: notifications.showMessage,
    showProgress: notifications.showProgress,
    clearMessages: notifications.clearMessages,
    confirmAction,
    isCommitting: isCommitInProgress,
    commitPushRunning,
    commitAnimating,
    flowBusy,
    resolveConflicts: () => {
      showChanges();
      const first = store.getState().active?.files.find((file) => file.kind === "conflict");
      if (first) setConflictPath(first.path);
    },
    showChanges,
  });

  const { runSyncAction } = sync;
  /** Runs fetch, pull or push; `quiet` is the background fetch's, without card, progress or "up to date" notice. */
  const run = useCallback((kind: RemoteAction, options?: { quiet?: boolean }) => runSyncAction(kind, options), [runSyncAction]);
  const currentBranch = data.branches.find((branch) => branch.current) ?? null;
  const buttons = active
    ? syncButtons({ status: active, currentBranch, running: sync.running, flowBusy, rebasePushState: sync.rebasePushState })
    : null;

  const bar = buttons ? createElement(SyncBar, { buttons, onRun: (action: SyncAction) => void runSyncAction(action) }) : null;
  const { card, publishing, closePublishDialog, publishBranchFlow, marker, running } = sync;
  const overlays = useMemo(
    () =>
      createElement(
        Fragment,
        null,
        card && createElement(SyncProgressCard, { card }),
        publishing &&
          createElement(PublishBranchDialog, {
            branch: publishing,
            remotes: data.remotes,
            busy: running !== null || marker !== null,
            onClose: closePublishDialog,
            onContinue: (branch, remote) => void publishBranchFlow(branch, remote),
          }),
      ),
    [card, publishing, data.remotes, running, marker, closePublishDialog, publishBranchFlow],
  );

  return {
    /** The running synchronisation (a push after a commit counts as a push). */
    running: sync.running,
    run,
    /** The Fetch, Pull and Push buttons for the command bar. */
    bar,
    /** The progress card and the publish dialog. */
    overlays,
    /** Shows the progress card: progress toasts step aside meanwhile. */
    cardShown: card !== null,
    promptPublishCurrent: sync.promptPublishCurrent,
    publishBranchFlow: sync.publishBranchFlow,
    pushTagToRemote: sync.pushTagToRemote,
    marker: sync.marker,
    /** The current branch's rebase push state: its Push publishes with a lease. */
    rebasePushState: sync.rebasePushState,
    automaticFetch: sync.automaticFetch,
  };
}
