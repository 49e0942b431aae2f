// The offer that follows a refusal by a Git lock file: when a Git this application started was
// killed and left the lock, and nobody holds it, the notice offers to remove it after a
// confirmation. The backend checks everything again before it removes anything.

import { errorMessage } from "./backend/errors";
import { lockClient } from "./backend/clients/locks";
import type { ConfirmAction, ConfirmRequest } from "./confirm";
import { failureOptions, type ShowMessage, type ToastAction } from "./notify";

const quoted = (names: readonly string[]): string => names.map((name) => `«${name}»`).join(", ");

/** The confirmation before the removal of the lock files `names`. */
export function staleLockRequest(names: readonly string[]): ConfirmRequest {
  const one = names.length === 1;
  return {
    title: "Eliminar bloqueo de Git",
    intent: "danger",
    description: one
      ? `Se eliminará ${quoted(names)}, que dejó un Git iniciado por Tarnwick que se interrumpió.`
      : `Se eliminarán ${quoted(names)}, que dejaron procesos de Git iniciados por Tarnwick que se interrumpieron.`,
    consequence: one
      ? "Ningún proceso de Git lo está usando. Después podrás repetir la operación que Git rechazó."
      : "Ningún proceso de Git los está usando. Después podrás repetir la operación que Git rechazó.",
    confirmLabel: "Eliminar bloqueo",
  };
}

export interface StaleLockHost {
  confirm: ConfirmAction;
  showMessage: ShowMessage;
  /**
   * Reads the repository again. A read made while a lock stood leaves what a killed Git left
   * behind to the next read (the backend settles nothing beside a lock), so the removal is
   * followed by one.
   */
  reload: (repoPath: string) => Promise<unknown>;
}

/**
 * The notice's action for a refusal by a lock in `repoPath`: present only when some lock file
 * there may be removed. Running it asks for the confirmation, removes those files and reports.
 */
export async function staleLockOffer(repoPath: string, host: StaleLockHost): Promise<ToastAction | undefined> {
  const removable = (await lockClient.list(repoPath)).filter((lock) => lock.removable).map((lock) => lock.name);
  if (removable.length === 0) return undefined;
  return {
    label: "Eliminar bloqueo",
    ariaLabel: `Eliminar ${quoted(removable)}`,
    run: async () => {
      if (!(await host.confirm(staleLockRequest(removable)))) return;
      try {
        for (const name of removable) await lockClient.removeStale(repoPath, name);
        // A repository that cannot be read now says so through the window's own reading.
        await host.reload(repoPath).catch(() => undefined);
        host.showMessage(removable.length === 1 ? "Bloqueo eliminado" : "Bloqueos eliminados", "success", "Ya puedes repetir la operación.");
      } catch (error) {
        host.showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error, { repositoryPath: repoPath }));
      }
    },
  };
}
