// Moving working-tree files between the lists: one file, every unstaged file,
// every staged file, each with its progress notice; and the guard that lets
// one such action run at a time. The changes panel and the history view's
// working-tree panel both use them.

import { useCallback, useRef } from "react";
import { errorMessage } from "../shared/backend";
import { workingTreeClient } from "../shared/backend/clients";
import { stageResolved } from "../shared/conflicts/stageResolved";
import type { ConfirmAction } from "../shared/confirm";
import { failureOptions, type MessageOptions, type ShowProgress } from "../shared/notify";
import type { StatusEntry } from "../shared/repository";
import { counted } from "../shared/plural";

export type MoveDirection = "stage" | "unstage";

/** A failure to move a file in or out of the stage shows on its notice alone, outside the history. */
const LOCAL_FAILURE: MessageOptions = { record: false };

/** Runs one action at a time; a second one while it runs is ignored. */
export function useExclusive(): (work: () => Promise<void>) => Promise<void> {
  const running = useRef(false);
  return useCallback(async (work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    try {
      await work();
    } finally {
      running.current = false;
    }
  }, []);
}

/**
 * Stages or unstages one file; `after` runs on success, and its failure shows on the same notice.
 * Staging a conflicted file that still holds conflict markers asks `confirm` first; kept
 * unstaged, nothing else happens.
 */
export async function moveFile(
  showProgress: ShowProgress,
  confirm: ConfirmAction,
  root: string,
  entry: StatusEntry,
  direction: MoveDirection,
  after: () => Promise<unknown>,
): Promise<void> {
  const staging = direction === "stage";
  const progress = showProgress(staging ? "Preparando cambio…" : "Quitando del stage…", entry.path);
  try {
    if (staging) {
      if (!(await stageResolved(root, entry.path, entry.oldPath, { confirm, asking: progress.dismiss }))) return;
    } else await workingTreeClient.unstage(root, entry.path, entry.oldPath);
    progress.success(staging ? "Cambio preparado para commit." : "Cambio retirado del stage.");
    await after();
  } catch (error) {
    progress.error(errorMessage(error), undefined, failureOptions(error, LOCAL_FAILURE));
  }
}

/** Stages the entries one by one; stops at the first failure. */
export async function stageAllFiles(showProgress: ShowProgress, root: string, entries: readonly StatusEntry[]): Promise<void> {
  const progress = showProgress("Preparando cambios…", `${counted(entries.length, "archivo", "archivos")} en proceso.`);
  try {
    for (const entry of entries) await workingTreeClient.stage(root, entry.path, entry.oldPath);
    progress.success("Todos los cambios compatibles están preparados.");
  } catch (error) {
    progress.error(errorMessage(error), undefined, failureOptions(error, LOCAL_FAILURE));
  }
}

/** Unstages every staged file; `count` is how many the notice announces. */
export async function unstageAllFiles(showProgress: ShowProgress, root: string, count: number): Promise<void> {
  const progress = showProgress("Quitando cambios del stage…", `${counted(count, "archivo", "archivos")} en proceso.`);
  try {
    await workingTreeClient.unstageAll(root);
    progress.success("Los cambios siguen en tu carpeta, pero ya no se incluirán en este commit.");
  } catch (error) {
    progress.error(errorMessage(error), undefined, failureOptions(error, LOCAL_FAILURE));
  }
}
