// The tabs of the session: opening a repository in a tab, switching, the
// new tab with its chooser, closing tabs, and the restore of the saved
// active repository.

import { errorMessage } from "../shared/backend";
import { failureOptions } from "../shared/notify";
import { localDataClient } from "../shared/backend/clients";
import { MAX_TABS, sameRepositoryPath, type RepositoryTab } from "../shared/repository";
import { createNewTab, hasRepositoryTab, moveTab, successorAfterClose } from "../shared/tabs";
import { emptyData } from "./lists";
import type { RepositoryReading } from "./repositoryReading";
import { listedRecent, type NewTabMode, type SessionCore } from "./sessionState";

export function createTabOperations(core: SessionCore, reading: RepositoryReading) {
  const { get, set } = core;
  const host = () => core.host();
  const setTabs = (update: (current: RepositoryTab[]) => RepositoryTab[]) => set({ tabs: update(get().tabs) });

  function isActiveTab(root: string): boolean {
    const { newTabId, active, unavailable } = get();
    if (newTabId !== null) return newTabId === root;
    if (unavailable !== null) return unavailable.root === root;
    return active !== null && sameRepositoryPath(active.root, root);
  }

  function activateNewTab(id: string, mode: NewTabMode = "choose") {
    set({ newTabId: id, active: null, data: emptyData, selection: null, unavailable: null });
    host().openChooser(mode);
    host().closeTerminal();
    host().clearMessages();
  }

  function leaveToEmptyHome() {
    reading.forgetReadings();
    set({ newTabId: null, active: null, data: emptyData, selection: null, unavailable: null });
    host().closeChooser();
    host().closeTerminal();
  }

  async function openInTab(path: string, cloning = false): Promise<void> {
    const { tabs, newTabId } = get();
    if (tabs.length >= MAX_TABS && !hasRepositoryTab(tabs, path) && newTabId === null) {
      host().showMessage(`Ya tienes ${MAX_TABS} pestañas abiertas. Cierra una para abrir otro repositorio.`, "info");
      return;
    }
    host().showPreferredView();
    const status = await reading.load(path, cloning);
    if (newTabId !== null) {
      set({ tabs: get().tabs.filter((tab) => tab.root !== newTabId), newTabId: null });
      host().closeChooser();
    }
    try {
      const list = await localDataClient.remember(status.root, status.name);
      set({ recent: { ...get().recent, ...listedRecent(get().recent, list), error: null } });
      host().showMessage(`${status.name} está listo.`, "success");
    } catch {
      host().showMessage(`${status.name} está listo, pero no se pudo guardar en recientes.`, "info");
    }
  }

  async function switchTo(tab: RepositoryTab): Promise<void> {
    if (tab.kind === "new") {
      activateNewTab(tab.root);
      return;
    }
    const { newTabId, active } = get();
    if (newTabId === null && active && sameRepositoryPath(active.root, tab.root)) return;
    set({ newTabId: null, switching: true });
    host().clearMessages();
    // The view is chosen before the reading, as an opening does: a view the user picks while the
    // repository is still being read stays.
    host().showPreferredView();
    host().showProgress("Cambiando de repositorio…", `Abriendo «${tab.name}».`);
    try {
      await reading.load(tab.root);
      host().closeChooser();
      host().showMessage(`Ahora estás en «${tab.name}».`, "success");
    } catch (error) {
      if (newTabId !== null && get().tabs.some((candidate) => candidate.root === newTabId)) {
        set({ newTabId });
      } else if (get().tabs.some((candidate) => candidate.root === tab.root)) {
        // The tab stays chosen and says why its repository cannot be shown, with the ways out;
        // the repository shown before has been left already.
        set({ active: null, data: emptyData, selection: null, unavailable: { root: tab.root, name: tab.name, message: errorMessage(error) } });
        host().closeTerminal();
      }
      host().showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
    } finally {
      set({ switching: false });
    }
  }

  /** Runs an opening with the switching flag set and its failure reported. */
  async function whileSwitching(run: () => Promise<void>): Promise<void> {
    set({ switching: true });
    host().clearMessages();
    try {
      await run();
    } catch (error) {
      host().showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
    } finally {
      set({ switching: false });
    }
  }

  return {
    setTabs,
    moveTab: (sourceRoot: string, targetRoot: string, position: "before" | "after") =>
      setTabs((list) => moveTab(list, sourceRoot, targetRoot, position)),
    openInTab,
    switchTo,
    whileSwitching,
    /** Adds a new tab and shows its chooser; refuses past the tab limit. */
    openNewTab(mode: NewTabMode) {
      if (get().tabs.length >= MAX_TABS) {
        host().showMessage(`Ya tienes ${MAX_TABS} pestañas abiertas. Cierra una para abrir otra.`, "info");
        return;
      }
      const tab = createNewTab();
      setTabs((list) => [...list, tab]);
      activateNewTab(tab.root, mode);
    },
    /** Leaves the active new tab (the tab stays in the strip). */
    leaveNewTab: () => set({ newTabId: null }),
    goHome() {
      set({ newTabId: null, active: null, unavailable: null });
      host().closeTerminal();
    },
    closeTab(tab: RepositoryTab) {
      const list = get().tabs;
      const index = list.findIndex((candidate) => candidate.root === tab.root);
      if (index < 0) return;
      const wasActive = isActiveTab(tab.root);
      const remaining = list.filter((_, at) => at !== index);
      set({ tabs: remaining });
      if (!wasActive) return;
      if (get().newTabId === tab.root) set({ newTabId: null });
      if (get().unavailable?.root === tab.root) set({ unavailable: null });
      const next = successorAfterClose(remaining, index);
      if (next) void switchTo(next);
      else leaveToEmptyHome();
    },
    closeOtherTabs(tab: RepositoryTab) {
      const wasActive = isActiveTab(tab.root);
      setTabs((list) => list.filter((candidate) => candidate.root === tab.root));
      if (!wasActive) {
        set({ unavailable: null });
        void switchTo(tab);
      }
    },
    closeTabsToTheRight(tab: RepositoryTab) {
      const list = get().tabs;
      const index = list.findIndex((candidate) => candidate.root === tab.root);
      if (index < 0) return;
      const removedActive = list.slice(index + 1).some((candidate) => isActiveTab(candidate.root));
      set({ tabs: list.slice(0, index + 1) });
      if (removedActive) {
        if (get().newTabId !== null) set({ newTabId: null });
        set({ unavailable: null });
        void switchTo(tab);
      }
    },
    /** Opens the repository saved as active when the window closed; a failure drops its tab and says why. */
    async restoreActive(path: string): Promise<boolean> {
      set({ switching: true });
      try {
        await reading.load(path);
        return true;
      } catch (error) {
        setTabs((list) => list.filter((tab) => tab.root !== path));
        const { active } = get();
        if (active === null || active.root === path) set({ active: null });
        host().showMessage(`No se pudo restaurar ${path}: ${errorMessage(error)}`, "error");
        return false;
      } finally {
        set({ switching: false });
      }
    },
  };
}
