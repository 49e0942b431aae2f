// The three remote changes with their progress and result notices: adding,
// editing and removing a remote. One runs at a time; the running one is the
// remote action the screens disable their buttons with.

import { useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { remoteClient } from "../shared/backend/clients/remotes";
import { useConfirmAction } from "../shared/confirm";
import { failureOptions, type ShowMessage, type ShowProgress } from "../shared/notify";
import type { GitRemote } from "../shared/repository";

export type RemoteActionState = { kind: "add" } | { kind: "edit"; name: string } | { kind: "delete"; name: string };

export interface RemoteUpdatePayload {
  oldName: string;
  newName: string;
  fetchUrl: string | null;
  pushUrl: string | null;
}

export interface RemoteFlowsHost {
  repoPath: string | null;
  /** Reads the remotes (and what depends on them) again. */
  reloadRemotes: () => Promise<unknown>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
}

export function useRemoteFlows({ repoPath, reloadRemotes, showMessage, showProgress }: RemoteFlowsHost) {
  const confirm = useConfirmAction();
  const [action, setAction] = useState<RemoteActionState | null>(null);
  // The flag that keeps two flows apart even before the state is drawn again.
  const runningRef = useRef(false);

  async function run<T>(state: RemoteActionState, work: () => Promise<T>): Promise<T> {
    runningRef.current = true;
    setAction(state);
    try {
      return await work();
    } finally {
      runningRef.current = false;
      setAction(null);
    }
  }

  /** Adds a remote; answers the failure's text, or null once added. */
  async function add(name: string, url: string, pushUrl: string | null): Promise<string | null> {
    const trimmedName = name.trim();
    const trimmedUrl = url.trim();
    if (!repoPath || trimmedName === "" || trimmedUrl === "" || runningRef.current) return "";
    const trimmedPush = pushUrl?.trim() ?? "";
    return run({ kind: "add" }, async () => {
      const progress = showProgress("Añadiendo remoto…", `Configurando «${trimmedName}».`);
      try {
        await remoteClient.add(repoPath, trimmedName, trimmedUrl, trimmedPush === "" ? null : trimmedPush);
      } catch (error) {
        const text = errorMessage(error);
        progress.dismiss();
        showMessage(text, "error", undefined, undefined, failureOptions(error));
        return text;
      }
      try {
        await reloadRemotes();
        progress.success(`Remoto «${trimmedName}» añadido.`);
      } catch (error) {
        progress.dismiss();
        showMessage(`El remoto se añadió, pero no se pudo actualizar la vista: ${errorMessage(error)}`, "error");
      }
      return null;
    });
  }

  /** Edits a remote; answers the failure's text, or null once saved. */
  async function update(change: RemoteUpdatePayload): Promise<string | null> {
    if (!repoPath || change.oldName.trim() === "" || change.newName.trim() === "" || runningRef.current) return "";
    return run({ kind: "edit", name: change.oldName }, async () => {
      const progress = showProgress("Actualizando remoto…", `Guardando la configuración de «${change.oldName}».`);
      try {
        await remoteClient.update(repoPath, change);
      } catch (error) {
        const text = errorMessage(error);
        progress.dismiss();
        showMessage(text, "error", undefined, undefined, failureOptions(error));
        return text;
      }
      try {
        await reloadRemotes();
        progress.success(`Remoto «${change.newName}» actualizado.`, undefined, { record: true });
      } catch (error) {
        progress.dismiss();
        showMessage(`El remoto se actualizó, pero no se pudo refrescar la vista: ${errorMessage(error)}`, "error");
      }
      return null;
    });
  }

  /** Removes a remote after the confirmation; answers whether it was removed. */
  async function remove(remote: GitRemote): Promise<boolean> {
    if (!repoPath || runningRef.current) return false;
    const confirmed = await confirm({
      title: "Quitar remoto local",
      description: `Se quitará «${remote.name}» de la configuración local.`,
      consequence: "No se borrará ningún repositorio remoto ni commit.",
      confirmLabel: "Quitar remoto",
      intent: "warning",
      preference: "destructive",
    });
    if (!confirmed || runningRef.current) return false;
    return run({ kind: "delete", name: remote.name }, async () => {
      const progress = showProgress("Quitando remoto…", `Eliminando «${remote.name}» de este repositorio.`);
      try {
        await remoteClient.remove(repoPath, remote.name);
      } catch (error) {
        progress.dismiss();
        showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
        return false;
      }
      try {
        await reloadRemotes();
      } catch (error) {
        progress.dismiss();
        showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
        return true;
      }
      progress.success(`Remoto «${remote.name}» eliminado de este repositorio.`);
      return true;
    });
  }

  return { action, add, update, remove };
}

export type RemoteFlows = ReturnType<typeof useRemoteFlows>;
