// Opening the active repository and reading it again: its status, the lists
// a reload names, and the selected commit. Each opening starts a generation;
// answers of an older one are dropped, and so are those of a reload of any
// other repository than the one shown or being opened.

import { errorKind, errorMessage } from "../shared/backend";
import { repositoryClient } from "../shared/backend/clients";
import { folderName, sameRepositoryPath, type HistoryEntry, type RepositoryStatus, type RepositoryTab } from "../shared/repository";
import { upsertTab } from "../shared/tabs";
import { ALL_LISTS, applyReading, emptyData, readLists, type ListScope, type ListsReading } from "./lists";
import type { SessionCore, SessionState } from "./sessionState";

export interface ReloadOptions {
  /** Names the operation in problem notifications. */
  operation?: string;
  /** The lists read again with the status; every list when left out. */
  lists?: readonly ListScope[];
  /** Selects HEAD afterwards. */
  selectHead?: boolean;
}

/** Whether an opening failed because the folder itself cannot serve as the repository (gone, or no repository any more). */
export function isUnavailableRepositoryError(error: unknown): boolean {
  return errorKind(error) === "repository-unavailable";
}

function repositoryTabOf(status: RepositoryStatus): RepositoryTab {
  return { kind: "repository", root: status.root, name: status.name, branch: status.branch };
}

export function createRepositoryReading(core: SessionCore) {
  const { get, set } = core;
  let generation = 0;
  // The repository shown, or being opened. A refresh of the repository being left may start
  // after an opening did (its watcher runs until the new one is shown): its answers must not
  // take the new repository's place, nor mix its lists into the new one's.
  let target: string | null = null;
  const isTarget = (root: string) => target !== null && get().newTabId === null && sameRepositoryPath(target, root);

  // A first reading shows the newest commits as soon as they are read (and ends the opening's
  // overlay) while the history's walk goes on; a reload keeps the shown list until the final one.
  // `shown` runs when the first reading's newest commits are on screen.
  async function readData(root: string, at: number, first: boolean, lists: readonly ListScope[], shown?: () => void) {
    set({ data: first ? { ...emptyData, loading: true } : { ...get().data, loading: true } });
    const early = (reading: ListsReading) => {
      if (at !== generation) return;
      set({ data: { ...applyReading(get().data, lists, reading), loading: true }, loading: null });
      shown?.();
    };
    const reading = await readLists(root, lists, first ? early : undefined);
    if (at !== generation) return;
    set({ data: applyReading(get().data, lists, reading) });
    // A history that could not be read keeps the list on screen; the reason goes to the user.
    if (reading.failed.has("history")) core.host().showMessage(errorMessage(reading.historyError), "error");
  }

  /** Selects the commit with that hash when the list (the loaded history by default) has it; answers whether it did. */
  function selectCommit(hash: string, list: readonly HistoryEntry[] = get().data.history, clear = false): boolean {
    if (!list.some((entry) => entry.hash === hash)) return false;
    set({ selection: { kind: "commit", hash } });
    if (clear) core.host().clearMessages();
    return true;
  }

  function showStatus(status: RepositoryStatus, operation?: string, change: Partial<Pick<SessionState, "selection">> = {}) {
    core.host().updateProblemNotifications(status, operation);
    set({ active: status, tabs: upsertTab(get().tabs, repositoryTabOf(status), get().newTabId), ...change });
  }

  /**
   * The active repository's folder went away (or is no repository any more): its tab shows why
   * instead of the last lists read from it, and nothing reads it again until the user asks.
   */
  function showUnavailable(root: string, error: unknown) {
    const { active } = get();
    if (!active || active.root !== root || !isTarget(root) || !isUnavailableRepositoryError(error)) return;
    generation += 1;
    set({ active: null, data: emptyData, selection: null, unavailable: { root: tabRootOf(root), name: active.name, message: errorMessage(error) } });
    core.host().closeTerminal();
  }

  // The tab of a repository root: the tab list may spell the path another way.
  function tabRootOf(root: string): string {
    return get().tabs.find((tab) => tab.kind === "repository" && sameRepositoryPath(tab.root, root))?.root ?? root;
  }

  /** Inspects a repository, makes it active and loads its data behind the overlay. */
  async function load(path: string, cloning = false): Promise<RepositoryStatus> {
    const at = ++generation;
    const left = target;
    target = path;
    const kind = cloning ? "clone" : "repository";
    set({ loading: { kind, name: folderName(path), stage: "inspect" }, data: emptyData, selection: null, unavailable: null });
    core.host().closeTerminal();
    try {
      const status = await repositoryClient.inspect(path).catch((error: unknown) => {
        // Nothing was opened: the repository shown before may be read again.
        if (at === generation) target = left;
        throw error;
      });
      if (at !== generation) return status;
      target = status.root;
      // Until now the window still showed the repository being left, and may have chosen for it
      // (its changes, when it had some): that choice goes with it, and the opening's own follows.
      showStatus(status, undefined, { selection: null });
      set({ loading: { kind, name: status.name, stage: "workspace" } });
      // The opening selects the changes, or HEAD, as soon as a list holding it is shown: the newest
      // commits when the history's walk goes on, so the detail loads without waiting for it. Once
      // something is selected, the final list leaves it alone (no second load of the same detail,
      // and a commit the user chose meanwhile stays chosen).
      let head: Promise<string | null> | null = null;
      const selectOpening = async () => {
        if (!status.clean) {
          if (at === generation && get().selection === null) set({ selection: { kind: "working-tree" } });
          return;
        }
        const hash = await (head ??= repositoryClient.head(status.root));
        if (at === generation && hash && get().selection === null) selectCommit(hash);
      };
      await readData(status.root, at, true, ALL_LISTS, () => void selectOpening());
      await selectOpening();
      return status;
    } finally {
      if (at === generation) set({ loading: null });
    }
  }

  /** Reads the status of the active repository again, and the lists the options name, without the overlay. */
  async function reload(root: string, options: ReloadOptions = {}): Promise<RepositoryStatus> {
    const at = generation;
    let status: RepositoryStatus;
    try {
      status = await repositoryClient.inspect(root);
    } catch (error) {
      if (at === generation) showUnavailable(root, error);
      throw error;
    }
    if (at !== generation || !isTarget(root)) return status;
    showStatus(status, options.operation ?? "Pull");
    if (status.mergeInProgress || status.rebaseInProgress) set({ selection: { kind: "working-tree" } });
    const lists = options.lists ?? ALL_LISTS;
    if (lists.length > 0) await readData(status.root, at, false, lists);
    if (options.selectHead) {
      const head = await repositoryClient.head(status.root);
      if (head && at === generation) selectCommit(head);
    }
    return status;
  }

  return {
    load,
    reload,
    selectCommit,
    /** Drops the answers of every reading under way. */
    forgetReadings: () => {
      generation += 1;
      target = null;
    },
  };
}

export type RepositoryReading = ReturnType<typeof createRepositoryReading>;
