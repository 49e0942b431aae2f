// Staging a conflicted file, which is what marks it resolved. The backend refuses while the
// file still holds conflict markers (kind "conflict-markers", its message saying where they
// are); the user is then asked, and only a call that says so stages the file as it is. Every
// button that marks a conflicted file resolved goes through here: the conflict editor, the
// merge dialog's and rebase panel's rows and the changes view's conflict alert.

import { errorKind, errorMessage } from "../backend";
import { workingTreeClient } from "../backend/clients";
import type { ConfirmAction, ConfirmRequest } from "../confirm";

/** The confirmation, whose description is the backend's sentence naming the file and its blocks. */
export function leftMarkersConfirmation(description: string): ConfirmRequest {
  return {
    title: "Preparar con marcadores de conflicto",
    description,
    consequence:
      "Git marcará el archivo como resuelto con las líneas <<<<<<<, ======= y >>>>>>> dentro. Cancela para seguir editando el resultado.",
    confirmLabel: "Preparar con marcadores",
    intent: "danger",
  };
}

export interface StageResolvedOptions {
  confirm: ConfirmAction;
  /** Called once the question is about to be shown (a running notice steps aside, a label changes). */
  asking?: () => void;
}

/**
 * Stages `path` of the repository or worktree at `root`; answers whether it was staged (false
 * when the user kept the file unstaged). Any other failure is thrown as it came.
 */
export async function stageResolved(root: string, path: string, oldPath: string | null, options: StageResolvedOptions): Promise<boolean> {
  try {
    await workingTreeClient.stage(root, path, oldPath);
    return true;
  } catch (error) {
    if (errorKind(error) !== "conflict-markers") throw error;
    options.asking?.();
    if (!(await options.confirm(leftMarkersConfirmation(errorMessage(error))))) return false;
    await workingTreeClient.stage(root, path, oldPath, true);
    return true;
  }
}
