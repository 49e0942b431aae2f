// The repository session of the main window: its tabs, the active
// repository with its lists and selected commit, the recent list, and the
// operations that open, switch, reload and close repositories. Components
// read it with `useSession`; the operations may be called from anywhere.

import { errorMessage } from "../shared/backend";
import { failureOptions } from "../shared/notify";
import { localDataClient } from "../shared/backend/clients";
import type { CommitSelection } from "../shared/commits";
import type { RepositoryStatus, SavedRepository } from "../shared/repository";
import { HEAD_LISTS } from "./lists";
import { createRepositoryReading, isUnavailableRepositoryError, type ReloadOptions } from "./repositoryReading";
import { createSessionCore, listedRecent, type RecentRepositories, type SessionHost, type SessionState } from "./sessionState";
import { createTabOperations } from "./tabOperations";

export type SessionStore = ReturnType<typeof createSessionStore>;

export function createSessionStore() {
  const core = createSessionCore();
  const reading = createRepositoryReading(core);
  const tabs = createTabOperations(core, reading);
  const { get, set } = core;
  const setRecent = (change: Partial<RecentRepositories>) => set({ recent: { ...get().recent, ...change } });

  async function forgetRecent(path: string) {
    setRecent({ removing: path });
    try {
      const list = await localDataClient.forget(path);
      setRecent({ ...listedRecent({ ...get().recent, unavailable: get().recent.unavailable.filter((gone) => gone !== path) }, list), error: null });
      core.host().showMessage("Repositorio quitado de recientes.", "success");
    } catch (error) {
      core.host().showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
    } finally {
      setRecent({ removing: null });
    }
  }

  return {
    getState: (): SessionState => get(),
    subscribe: core.subscribe,
    /** Connects the session to the window's notices, layers and preferences. */
    attach: (host: SessionHost) => core.attach(host),

    // The active repository
    load: reading.load,
    reload: reading.reload,
    selectCommit: reading.selectCommit,
    setSelection: (selection: CommitSelection) => set({ selection }),
    selectWorkingTree: () => set({ selection: { kind: "working-tree" } }),
    /** Reads the active repository again (every list), if one is open. */
    reloadActive(options: ReloadOptions = {}): Promise<RepositoryStatus> | null {
      const { active } = get();
      return active ? reading.reload(active.root, options) : null;
    },
    /** Runs a checkout in the active repository and shows its head afterwards. */
    checkout(run: (root: string) => Promise<unknown>) {
      const { active } = get();
      if (!active) return;
      run(active.root).then(
        () => reading.reload(active.root, { operation: "Checkout", lists: HEAD_LISTS, selectHead: true }),
        (error: unknown) => core.host().showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error)),
      );
    },

    ...tabs,

    // The recent list
    setRecentList: (list: SavedRepository[]) => setRecent(listedRecent(get().recent, list)),
    recentFailed: (error: string) => setRecent({ error }),
    recentSettled: () => setRecent({ loading: false }),
    forgetRecent,
    /**
     * Opens a saved repository. One whose folder is gone (or is no repository any more) is
     * marked unavailable in the recent list, and its notice offers to take it off the list.
     */
    openRecent: (path: string) =>
      tabs.whileSwitching(async () => {
        core.host().showProgress("Abriendo repositorio…", "Cargando el historial y el estado local.");
        try {
          await tabs.openInTab(path);
          if (get().recent.unavailable.includes(path)) setRecent({ unavailable: get().recent.unavailable.filter((gone) => gone !== path) });
        } catch (error) {
          if (!isUnavailableRepositoryError(error)) throw error;
          if (!get().recent.unavailable.includes(path)) setRecent({ unavailable: [...get().recent.unavailable, path] });
          core.host().showMessage(errorMessage(error), "error", path, { label: "Quitar de recientes", run: () => forgetRecent(path) }, { repositoryPath: path });
        }
      }),
  };
}
