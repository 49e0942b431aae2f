// What the frame, the palette, the keys and the notifications ask of the
// window: showing views and screens, opening tabs and repositories.

import { useMemo, useRef } from "react";
import type { FramePreferences } from "../frame";
import type { NotificationEntry } from "../notifications";
import type { NewTabMode, SessionStore } from "../session";
import type { SettingsSectionId } from "../settings";
import { openDialog } from "../shared/bridge";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { RepositoryTab } from "../shared/repository";
import type { ManagerScreen } from "../shared/screens";
import { recheckGitAndReport } from "./gitReport";
import type { RemoteAction } from "./useRemoteAction";
import type { WindowLayers } from "./useWindowLayers";

export interface WindowActionsInput {
  store: SessionStore;
  layers: WindowLayers;
  setPreference: (change: Partial<FramePreferences>) => void;
  setPrefs: (update: (current: FramePreferences) => FramePreferences) => void;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  runRemoteAction: (kind: RemoteAction) => void;
  /** Offers to publish the current branch (the notification action "publish-branch"). */
  promptPublishBranch?: () => void;
  /** The merge and rebase flows (the notification actions "resolve-merge" and "resolve-rebase" open them). */
  operations?: { merge: { open: () => void }; rebase: { open: () => void } };
}

export function useWindowActions({ store, layers, setPreference, setPrefs, showMessage, showProgress, runRemoteAction, promptPublishBranch, operations }: WindowActionsInput) {
  // Read when a notification's action runs, so the actions need not change with the flows.
  const flows = useRef(operations);
  flows.current = operations;
  const { closeChooser, setCentreOpen, setConflictPath, setOverlay, setSettingsSection, setTabMenu, formBusy } = layers;
  return useMemo(() => {
    const showHistory = () => {
      setOverlay(null);
      setPreference({ workspaceTab: "commits" });
    };
    const showChanges = () => {
      setOverlay(null);
      setPreference({ workspaceTab: "changes" });
      store.selectWorkingTree();
    };
    /** Shows a manager: the stashes are a view of the workspace, the others lie over it. */
    const openManager = (manager: ManagerScreen) => {
      if (manager === "stashes") {
        setOverlay(null);
        setPreference({ workspaceTab: "stashes" });
        return;
      }
      setOverlay(manager);
    };
    const openSettings = (section?: SettingsSectionId) => {
      closeChooser();
      store.leaveNewTab();
      if (section) setSettingsSection(section);
      setOverlay("settings");
    };
    const clearLayers = () => {
      setOverlay(null);
      closeChooser();
      store.leaveNewTab();
      setTabMenu(null);
    };
    const openNewTab = (mode: NewTabMode) => {
      // A running create or clone keeps its tab and form until it ends.
      if (formBusy) return;
      setOverlay(null);
      setTabMenu(null);
      store.openNewTab(mode);
    };
    const openRepositoryWithDialog = () =>
      store.whileSwitching(async () => {
        const path = await openDialog({ directory: true, multiple: false, title: "Selecciona un repositorio Git" });
        if (typeof path !== "string" || path === "") return;
        showProgress("Abriendo repositorio…", "Cargando el historial y el estado local.");
        await store.openInTab(path);
      });
    const runNotificationAction = async (entry: NotificationEntry) => {
      setCentreOpen(false);
      const current = store.getState().active;
      if (entry.repositoryPath && (!current || current.root !== entry.repositoryPath)) {
        const tab = store.getState().tabs.find((candidate) => candidate.kind === "repository" && candidate.root === entry.repositoryPath);
        if (!tab) {
          showMessage("El repositorio de esta notificación no está abierto.", "info");
          return;
        }
        await store.switchTo(tab);
      }
      switch (entry.action?.kind) {
        case "fetch":
        case "pull":
        case "push":
          runRemoteAction(entry.action.kind);
          break;
        case "retry": {
          const word = entry.operation?.toLowerCase();
          runRemoteAction(word === "fetch" || word === "pull" ? word : "push");
          break;
        }
        case "publish-branch":
          promptPublishBranch?.();
          break;
        case "open-remotes":
          setOverlay("remotes");
          break;
        case "resolve-merge":
        case "resolve-rebase":
          setPreference({ workspaceTab: "changes" });
          store.selectWorkingTree();
          if (entry.action.kind === "resolve-merge") flows.current?.merge.open();
          else flows.current?.rebase.open();
          break;
        case "resolve-conflicts": {
          showChanges();
          const first = store.getState().active?.files.find((file) => file.kind === "conflict");
          if (first) setConflictPath(first.path);
          break;
        }
        case "configure-git":
          await recheckGitAndReport(showMessage);
          break;
        case "open-repository":
          openNewTab("choose");
          break;
        default:
          break;
      }
    };
    return {
      showHistory,
      showChanges,
      openManager,
      openSettings,
      clearLayers,
      openNewTab,
      openRepositoryWithDialog,
      runNotificationAction,
      goHome: () => {
        closeChooser();
        setOverlay(null);
        store.goHome();
      },
      toggleTerminal: () => {
        if (!store.getState().active) return;
        setPrefs((current) => ({ ...current, isTerminalOpen: !current.isTerminalOpen }));
      },
      /** Leaves the chooser of a new tab for the view behind it. */
      leaveChooser: () => {
        closeChooser();
        store.leaveNewTab();
      },
      /** Closes the tab, the other tabs or the tabs to its right, and the tab menu. */
      closeTabs: (tab: RepositoryTab, which: "tab" | "others" | "right" = "tab") => {
        setTabMenu(null);
        if (which === "others") store.closeOtherTabs(tab);
        else if (which === "right") store.closeTabsToTheRight(tab);
        else store.closeTab(tab);
      },
    };
  }, [store, formBusy, closeChooser, setCentreOpen, setConflictPath, setOverlay, setSettingsSection, setTabMenu, setPreference, setPrefs, showMessage, showProgress, runRemoteAction, promptPublishBranch]);
}

export type WindowActions = ReturnType<typeof useWindowActions>;
