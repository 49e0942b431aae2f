// Staging, unstaging and discarding a hunk or some of its lines: the patch,
// the confirmation of a discard, the command and its progress notice. The
// changes view's review and the local diff window both run them.

import type { FileDiff, LocalPart } from "../diff";
import { errorMessage } from "../shared/backend";
import { workingTreeClient } from "../shared/backend/clients";
import type { ConfirmAction } from "../shared/confirm";
import { failureOptions, type ShowMessage, type ShowProgress } from "../shared/notify";
import { buildPartialHunkPatch, countChangedLines, splitDiffHunks, type HunkPatch } from "./patch/hunks";

export type HunkAction = "stage" | "unstage" | "discard";

export interface HunkActionRequest {
  action: HunkAction;
  /** Where the command runs: the repository or an operation's worktree. */
  repoPath: string;
  path: string;
  oldPath: string | null;
  hunk: HunkPatch;
  /** Line indexes within the hunk; empty for the whole hunk. */
  selected: ReadonlySet<number>;
}

export interface HunkActionHost {
  confirm: ConfirmAction;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** Called once the command is about to run, and with false when all is over. */
  setBusy: (busy: boolean) => void;
}

/** The hunk at `position` of the shown part of a file's diff, as the patch builder reads it (CRs kept). */
export function hunkAt(diff: FileDiff, part: LocalPart, position: number): HunkPatch | null {
  return splitDiffHunks(part === "staged" ? diff.staged : diff.unstaged)[position] ?? null;
}

/**
 * Runs one hunk action; `after` runs on success before the busy state ends
 * (the host reloads there). Answers whether the change was applied.
 */
export async function runHunkAction(host: HunkActionHost, request: HunkActionRequest, after: () => Promise<void>): Promise<boolean> {
  const { action, hunk, selected, path } = request;
  const patch = buildPartialHunkPatch(hunk, selected, action === "stage" ? "forward" : "reverse");
  if (patch === null) {
    host.showMessage("Selecciona al menos una línea modificada.", "warning");
    return false;
  }
  if (action === "discard") {
    const count = countChangedLines(hunk, selected);
    const accepted = await host.confirm({
      title: "Descartar cambios",
      description: selected.size > 0 ? `Se descartará ${count} líneas seleccionadas de «${path}».` : `Se descartará este hunk de «${path}».`,
      consequence: "El cambio se quitará del working tree y no podrá recuperarse desde Tarnwick.",
      confirmLabel: "Descartar cambios",
      intent: "danger",
      preference: "destructive",
    });
    if (!accepted) return false;
  }
  host.setBusy(true);
  const title = action === "stage" ? "Preparando cambios…" : action === "unstage" ? "Quitando cambios del stage…" : "Descartando cambios…";
  const progress = host.showProgress(title, path);
  try {
    if (action === "discard") await workingTreeClient.discardHunk(request.repoPath, path, request.oldPath, patch);
    else await workingTreeClient.applyHunk(request.repoPath, path, request.oldPath, patch, action === "unstage");
    progress.success(
      action === "stage"
        ? "Cambios seleccionados preparados para commit."
        : action === "unstage"
          ? "Cambios seleccionados retirados del stage."
          : "Cambios seleccionados descartados.",
    );
    await after();
    return true;
  } catch (error) {
    progress.error(errorMessage(error), undefined, failureOptions(error, { record: false }));
    return false;
  } finally {
    host.setBusy(false);
  }
}
