// Saving, applying, applying and dropping, and dropping a stash, with their
// confirmation, progress and result notices. The Stashes view, the Stash
// dialog and the sidebar's stash rows all run them, and share one
// action-in-progress key per repository, so a running action disables the
// buttons of every place that shows the repository's stashes.

import { errorDetail, errorMessage } from "../shared/backend";
import { stashClient, type StashEntry } from "../shared/backend/clients";
import { useConfirmAction } from "../shared/confirm";
import { createRunningKeys } from "../shared/runningKeys";
import { failureOptions, type ShowProgress } from "../shared/notify";
import { conflictCount, type RepositoryStatus } from "../shared/repository";

const running = createRunningKeys();

export interface StashActionsHost {
  repoPath: string;
  showProgress: ShowProgress;
  /** Reads the status and the stashes again. */
  reloadRepository: () => Promise<RepositoryStatus>;
}

export interface StashActions {
  /** The running action's key ("create-stash", "apply-stash:stash@{0}", …), or null. */
  actionKey: string | null;
  /** Answers whether the stash was saved. */
  save: (message: string) => Promise<boolean>;
  apply: (stash: StashEntry) => Promise<void>;
  pop: (stash: StashEntry) => Promise<void>;
  drop: (stash: StashEntry) => Promise<void>;
}

export function useStashActions({ repoPath, showProgress, reloadRepository: reload }: StashActionsHost): StashActions {
  const confirm = useConfirmAction();
  const actionKey = running.useKey(repoPath);

  const run = async (key: string, work: () => Promise<void>): Promise<boolean> => {
    if (running.has(repoPath)) return false;
    running.set(repoPath, key);
    try {
      await work();
      return true;
    } finally {
      running.set(repoPath, null);
    }
  };

  const save = async (message: string) => {
    let saved = false;
    await run("create-stash", async () => {
      const progress = showProgress("Guardando stash…", "Conservando los cambios en el repositorio local.");
      try {
        await stashClient.create(repoPath, message);
        await reload();
        saved = true;
        progress.success("Cambios guardados en un stash local.");
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
    return saved;
  };

  const apply = async (stash: StashEntry) => {
    await run(`apply-stash:${stash.reference}`, async () => {
      const progress = showProgress("Aplicando stash…", stash.reference);
      try {
        await stashClient.apply(repoPath, stash.reference);
        const status = await reload();
        if (conflictCount(status) > 0) {
          progress.error("Stash aplicado, pero Git detectó conflictos que debes resolver.", undefined, { errorKind: "conflict" });
        } else {
          progress.success("Stash aplicado. Sigue disponible en la lista.");
        }
      } catch (error) {
        await reload().catch(() => undefined);
        progress.error(errorMessage(error), errorDetail(error), failureOptions(error));
      }
    });
  };

  const pop = async (stash: StashEntry) => {
    await run(`pop-stash:${stash.reference}`, async () => {
      const progress = showProgress("Aplicando y quitando stash…", stash.reference);
      try {
        await stashClient.pop(repoPath, stash.reference);
        await reload();
        progress.success("Stash aplicado y eliminado de la lista.");
      } catch (error) {
        await reload().catch(() => undefined);
        progress.error(errorMessage(error), errorDetail(error), failureOptions(error));
      }
    });
  };

  const drop = async (stash: StashEntry) => {
    if (running.has(repoPath)) return;
    const accepted = await confirm({
      title: "Eliminar stash local",
      description: `Se eliminará ${stash.reference}.`,
      consequence: "Esta acción descarta el stash guardado y no se puede deshacer desde Tarnwick.",
      confirmLabel: "Eliminar stash",
      intent: "danger",
      preference: "destructive",
    });
    if (!accepted) return;
    await run(`drop-stash:${stash.reference}`, async () => {
      const progress = showProgress("Eliminando stash…", stash.reference);
      try {
        await stashClient.drop(repoPath, stash.reference);
        await reload();
        progress.success("Stash eliminado.");
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
  };

  return { actionKey, save, apply, pop, drop };
}
