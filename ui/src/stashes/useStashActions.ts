// Saving, applying, applying and dropping, and dropping a stash, with their
// confirmation, progress and result notices. The Stashes view, the Stash
// dialog and the sidebar's stash rows all run them, and share one
// action-in-progress key per repository, so a running action disables the
// buttons of every place that shows the repository's stashes.

import { errorDetail, errorKind, errorMessage } from "../shared/backend";
import { stashClient, type StashEntry } from "../shared/backend/clients";
import { useConfirmAction } from "../shared/confirm";
import { createRunningKeys } from "../shared/runningKeys";
import { failureWithDetails, type ShowProgress } from "../shared/notify";
import { conflictCount, type RepositoryStatus } from "../shared/repository";

const running = createRunningKeys();

type Applying = "apply" | "pop";

/** The texts of applying a stash, and of applying and dropping it, with its staged part restored or not. */
const APPLYING: Record<Applying, { progress: string; done: string; progressWithoutIndex: string; doneWithoutIndex: string; withoutIndex: string }> = {
  apply: {
    progress: "Aplicando stash…",
    done: "Stash aplicado. Sigue disponible en la lista.",
    progressWithoutIndex: "Aplicando stash sin la parte preparada…",
    doneWithoutIndex: "Stash aplicado con sus cambios sin preparar. Sigue disponible en la lista.",
    withoutIndex: "Se aplicarán sus cambios sin preparar (solo los archivos nuevos quedarán añadidos al índice). El stash se conserva.",
  },
  pop: {
    progress: "Aplicando y quitando stash…",
    done: "Stash aplicado y eliminado de la lista.",
    progressWithoutIndex: "Aplicando y quitando stash sin la parte preparada…",
    doneWithoutIndex: "Stash aplicado con sus cambios sin preparar y eliminado de la lista.",
    withoutIndex: "Se aplicarán sus cambios sin preparar (solo los archivos nuevos quedarán añadidos al índice). El stash se quitará de la lista solo si se aplica sin conflictos.",
  },
};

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
        progress.error(errorMessage(error), undefined, failureWithDetails(error));
      }
    });
    return saved;
  };

  /**
   * Applies the stash, or applies and drops it, restoring its staged part as staged or not;
   * answers Git's refusal to restore the staged part onto the current index, if that is how it failed.
   */
  const applyStash = async (how: Applying, stash: StashEntry, restoreIndex: boolean): Promise<unknown> => {
    const texts = APPLYING[how];
    let stagedPartRefused: unknown = null;
    await run(`${how}-stash:${stash.reference}`, async () => {
      const progress = showProgress(restoreIndex ? texts.progress : texts.progressWithoutIndex, stash.reference);
      try {
        await stashClient[how](repoPath, stash.reference, restoreIndex);
        const status = await reload();
        if (how === "apply" && conflictCount(status) > 0) {
          progress.error("Stash aplicado, pero Git detectó conflictos que debes resolver.", undefined, { errorKind: "conflict" });
        } else {
          progress.success(restoreIndex ? texts.done : texts.doneWithoutIndex);
        }
      } catch (error) {
        await reload().catch(() => undefined);
        progress.error(errorMessage(error), undefined, failureWithDetails(error));
        if (restoreIndex && errorKind(error) === "stash-index-conflict") stagedPartRefused = error;
      }
    });
    return stagedPartRefused;
  };

  /** After Git refused the staged part, offers applying the changes unstaged, and does it once confirmed. */
  const applyOfferingWithoutIndex = async (how: Applying, stash: StashEntry) => {
    const refusal = await applyStash(how, stash, true);
    if (refusal === null) return;
    const accepted = await confirm({
      title: "Aplicar sin la parte preparada",
      description: `Git no puede restaurar la parte preparada de ${stash.reference} sobre el índice actual. ${APPLYING[how].withoutIndex}`,
      technicalDetail: errorDetail(refusal),
      confirmLabel: "Aplicar sin preparar",
      intent: "warning",
    });
    if (accepted) await applyStash(how, stash, false);
  };

  const apply = (stash: StashEntry) => applyOfferingWithoutIndex("apply", stash);
  const pop = (stash: StashEntry) => applyOfferingWithoutIndex("pop", stash);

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
        progress.error(errorMessage(error), undefined, failureWithDetails(error));
      }
    });
  };

  return { actionKey, save, apply, pop, drop };
}
