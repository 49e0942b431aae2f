// The command palette's entries over the session and the window's actions;
// built only while the palette is open, so that the list covers every loaded commit.

import { useMemo } from "react";
import { buildPaletteEntries, type PaletteEntry } from "../palette";
import { detectGitHubRemote, repositoryKeyOf } from "../pull-requests";
import type { SessionState, SessionStore } from "../session";
import type { SettingsSectionId } from "../settings";
import { errorMessage } from "../shared/backend";
import { failureOptions, type ShowMessage } from "../shared/notify";
import type { GitRemote } from "../shared/repository";
import type { RemoteAction } from "./useRemoteAction";
import type { WindowActions } from "./useWindowActions";
import type { WindowLayers } from "./useWindowLayers";

/** The "{owner}/{repository}" the pull-request area works on, chosen among the remotes as it chooses; null without a GitHub remote. */
export function githubRepositoryOf(remotes: readonly GitRemote[]): string | null {
  const target = detectGitHubRemote(remotes);
  return target ? repositoryKeyOf(target) : null;
}

export interface PaletteInput {
  store: SessionStore;
  session: SessionState;
  layers: WindowLayers;
  actions: WindowActions;
  terminalOpen: boolean;
  remoteAction: RemoteAction | null;
  runRemoteAction: (kind: RemoteAction) => void;
  showMessage: ShowMessage;
  /** The branch area's checkouts (with their overlay and busy state). */
  branches: { checkout: (name: string) => unknown; checkoutRemote: (name: string) => unknown; busy: boolean };
  /** The branch whose history a rebase rewrote and still has to be force-pushed, if any. */
  rewrittenBranch: string | null;
  /** The merge and rebase flows: their dialogs, pending operations and running actions. */
  operations?: { merge: { open: () => void; pending: boolean }; rebase?: { open: () => void; pending: boolean }; busy: boolean };
}

export function usePaletteEntries(input: PaletteInput): PaletteEntry[] {
  const { store, session, layers, actions, terminalOpen, remoteAction, runRemoteAction, showMessage, branches, rewrittenBranch } = input;
  const { paletteOpen, setPaletteOpen } = layers;
  const { active, data } = session;
  const githubRepository = useMemo(() => githubRepositoryOf(data.remotes), [data.remotes]);
  return useMemo(() => {
    if (!paletteOpen) return [];
    const failed = (error: unknown) => showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
    return buildPaletteEntries(
      {
        saved: session.recent.list,
        unavailable: session.recent.unavailable,
        tabs: session.tabs,
        active,
        branches: data.branches,
        remoteBranches: data.remoteBranches,
        history: data.history,
        terminalOpen,
        remoteActionRunning: remoteAction !== null,
        busy: remoteAction !== null || (active?.rebaseInProgress ?? false) || (input.operations?.busy ?? false),
        dataLoading: data.loading,
        mergeStored: input.operations?.merge.pending ?? false,
        rebaseStored: input.operations?.rebase?.pending ?? false,
        branchOperationRunning: branches.busy,
        githubRepository,
        rewrittenBranch,
      },
      {
        openNewTab: (mode) => actions.openNewTab(mode),
        openSettings: (section) => {
          setPaletteOpen(false);
          actions.openSettings(section as SettingsSectionId | undefined);
        },
        openRecentRepository: (path) => void store.openRecent(path),
        forgetRecentRepository: (path) => void store.forgetRecent(path),
        openRepositoryInTab: (root) => void store.openInTab(root).catch(failed),
        showHistory: () => {
          actions.clearLayers();
          actions.showHistory();
        },
        showChanges: () => {
          actions.clearLayers();
          actions.showChanges();
        },
        reloadRepository: () => void store.reloadActive()?.catch(failed),
        toggleTerminal: actions.toggleTerminal,
        fetch: () => runRemoteAction("fetch"),
        pull: () => runRemoteAction("pull"),
        push: () => runRemoteAction("push"),
        openMerge: () => {
          actions.clearLayers();
          input.operations?.merge.open();
        },
        openRebase: () => {
          actions.clearLayers();
          input.operations?.rebase?.open();
        },
        openManager: (manager) => {
          actions.clearLayers();
          actions.openManager(manager);
        },
        switchBranch: (name) => void branches.checkout(name),
        openRemoteBranch: (name) => void branches.checkoutRemote(name),
        selectCommit: (hash) => {
          actions.clearLayers();
          actions.showHistory();
          store.selectCommit(hash);
        },
      },
    );
  }, [paletteOpen, session, active, data, terminalOpen, remoteAction, githubRepository, actions, store, setPaletteOpen, runRemoteAction, showMessage, branches, rewrittenBranch, input.operations]);
}
