// The branch actions the sidebar, the menus, the manager and the palette start:
// checkouts with the branch-switch overlay, creation, rename, deletion, linking
// to a remote-tracking branch, deletion on the remote, fast-forward to the
// current branch and copying a name. Each reports through the window's
// notifications and reloads only the lists its change touched.

import { errorMessage, presentFailure } from "../shared/backend";
import { branchClient, type GitBranch } from "../shared/backend/clients/branches";
import type { ConfirmAction } from "../shared/confirm";
import { shownRevision } from "../shared/commits/format";
import { failureOptions, failureWithDetails, type MessageOptions, type ProgressHandle, type ShowMessage, type ShowProgress } from "../shared/notify";
import { anyBranchActivity, branchActionState, type BranchActionState } from "./actionState";
import { splitRemoteName } from "./branchTree";

/**
 * What a finished action changed, so the host reads again only those lists:
 * "head" a checkout (or a creation, which checks out), "branch" a branch created,
 * renamed, moved or deleted elsewhere, "upstream" a new upstream,
 * "remote-branch" a branch deleted on its remote.
 */
export type BranchChange = "head" | "branch" | "upstream" | "remote-branch";

export interface BranchActionsHost {
  repoPath: string | null;
  /** The current branch: the record marked current, else the status's branch text, else null. */
  currentBranch: string | null;
  branches: readonly GitBranch[];
  remoteBranches: readonly string[];
  /** Reads the status and the lists `change` touched again (and selects HEAD after a checkout). */
  reload: (change: BranchChange) => Promise<unknown>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** Hides the current transient notification. */
  clearMessages: () => void;
  confirm: ConfirmAction;
  /** Closes the open dialog or panel (the branch manager included) and the menus, before a checkout. */
  closePanels: () => void;
  /** Clears the selected files and their diffs after a checkout. */
  clearSelections?: () => void;
  /** Writes text to the clipboard. */
  writeClipboard?: (text: string) => Promise<void>;
}

export type BranchActions = ReturnType<typeof createBranchActions>;

export function createBranchActions(host: BranchActionsHost) {
  const { repoPath } = host;
  const state = (): BranchActionState => branchActionState.get(repoPath);
  const set = (change: Partial<BranchActionState>) => {
    if (repoPath !== null) branchActionState.update(repoPath, change);
  };
  const failed = (error: unknown) => host.showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
  /** Reports a switch that is done: a success, or a warning with the text of a hook that failed after it behind "Ver detalles". */
  const switched = (progress: ProgressHandle, title: string, notice: string | null, options?: MessageOptions) => {
    if (notice === null) progress.success(title, undefined, options);
    else host.showMessage(title, "warning", "Git cambió de rama, pero un hook falló después.", undefined, { details: notice });
  };

  /** Runs the checkout `work` under the guard, the overlay and `keyChange`, then clears them. */
  const underCheckout = async (to: string, keyChange: Partial<BranchActionState>, work: () => Promise<void>) => {
    if (repoPath === null || !branchActionState.takeGuard(repoPath)) return;
    try {
      host.closePanels();
      set({ ...keyChange, overlay: { from: host.currentBranch ?? "HEAD", to, stage: "checkout" } });
      await work();
    } finally {
      branchActionState.releaseGuard(repoPath);
      set({ overlay: null, ...Object.fromEntries(Object.keys(keyChange).map((key) => [key, null])) });
    }
  };

  const checkout = async (name: string) => {
    if (repoPath === null || name === host.currentBranch || anyBranchActivity(state())) return;
    await underCheckout(name, { branchKey: `switch:${name}` }, async () => {
      host.clearMessages();
      const progress = host.showProgress("Cambiando de rama…", `Checkout de «${name}».`);
      try {
        const notice = await branchClient.checkout(repoPath, name);
        set({ overlay: { from: host.currentBranch ?? "HEAD", to: name, stage: "workspace" } });
        host.clearSelections?.();
        await host.reload("head");
        switched(progress, `Ahora estás en «${name}».`, notice);
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
  };

  const checkoutRemote = async (name: string) => {
    if (repoPath === null || anyBranchActivity(state())) return;
    const parts = splitRemoteName(name);
    if (!parts) {
      host.showMessage(`La referencia remota «${name}» no tiene un nombre utilizable.`, "error");
      return;
    }
    const local = parts.branch;
    if (host.branches.some((branch) => branch.name === local)) {
      await checkout(local);
      return;
    }
    await underCheckout(local, { remoteKey: `remote-switch:${name}` }, async () => {
      const progress = host.showProgress("Creando rama local…", `Preparando «${local}» desde «${name}».`);
      try {
        const notice = await branchClient.checkoutRemote(repoPath, name);
        set({ overlay: { from: host.currentBranch ?? "HEAD", to: local, stage: "workspace" } });
        host.clearSelections?.();
        await host.reload("head");
        switched(progress, `Rama local «${local}» creada y vinculada a «${name}».`, notice, { record: true });
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
  };

  /** Runs a branch action under `key`; false when another one holds the key. */
  const underKey = async (field: "branchKey" | "remoteKey", key: string, work: () => Promise<void>) => {
    if (repoPath === null || state()[field] !== null) return;
    set({ [field]: key });
    try {
      await work();
    } finally {
      set({ [field]: null });
    }
  };

  /** Creates a branch from the form's text and start point and checks it out; answers whether it did. */
  const create = async (input: string, startPoint: string | null): Promise<boolean> => {
    const name = input.trim();
    if (repoPath === null || name === "" || state().branchKey !== null) return false;
    let created = false;
    await underKey("branchKey", "create", async () => {
      const from = startPoint === null ? null : shownRevision(startPoint);
      const progress = host.showProgress("Creando rama…", from ? `Partiendo de «${from}».` : "Preparando la nueva rama local.");
      try {
        const notice = await branchClient.create(repoPath, name, startPoint);
        created = true;
        set({ startPoint: null });
        await host.reload("head");
        switched(progress, from ? `Rama «${name}» creada y activa desde «${from}».` : `Rama «${name}» creada y activa.`, notice, { record: true });
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
    return created;
  };

  /** Renames `oldName` to the text as typed; answers whether it did. */
  const rename = async (oldName: string, newName: string): Promise<boolean> => {
    if (repoPath === null || !canRename(oldName, newName) || state().branchKey !== null) return false;
    let renamed = false;
    await underKey("branchKey", `rename:${oldName}`, async () => {
      const progress = host.showProgress("Renombrando rama…", `Cambiando «${oldName}» a «${newName}» en este repositorio local.`);
      try {
        await branchClient.rename(repoPath, oldName, newName);
        renamed = true;
        await host.reload("branch");
        progress.success(`La rama ahora se llama «${newName}».`, "El nombre de la rama remota no se modificó.");
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
    return renamed;
  };

  const remove = async (name: string) => {
    if (repoPath === null || name === host.currentBranch || state().branchKey !== null) return;
    const accepted = await host.confirm({
      title: "Eliminar rama local",
      description: `Se eliminará la rama local «${name}».`,
      consequence: "Git solo permitirá borrarla si sus cambios ya están integrados.",
      confirmLabel: "Eliminar rama",
      intent: "danger",
      preference: "destructive",
    });
    if (!accepted) return;
    await underKey("branchKey", `delete:${name}`, async () => {
      const progress = host.showProgress("Eliminando rama…", `Quitando «${name}» del repositorio local.`);
      try {
        await branchClient.remove(repoPath, name);
        await host.reload("branch");
        progress.success(`Rama «${name}» eliminada.`);
      } catch (error) {
        progress.error(presentFailure(error).text, undefined, failureWithDetails(error));
      }
    });
  };

  /** Links `branch` to `remoteBranch`, or to the first remote-tracking branch named like it. */
  const link = async (branch: string, remoteBranch?: string) => {
    if (repoPath === null || state().remoteKey !== null) return;
    const upstream = remoteBranch ?? host.remoteBranches.find((name) => name.endsWith(`/${branch}`));
    if (!upstream) {
      host.showMessage("Haz Fetch o publica la rama para tener una rama remota disponible para vincular.", "error");
      return;
    }
    await underKey("remoteKey", `link:${branch}`, async () => {
      const progress = host.showProgress("Vinculando rama…", `Configurando el upstream «${upstream}».`);
      try {
        await branchClient.setUpstream(repoPath, branch, upstream);
        await host.reload("upstream");
        progress.success(`«${branch}» ahora rastrea «${upstream}».`);
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
  };

  const removeRemote = async (name: string) => {
    const parts = splitRemoteName(name);
    if (repoPath === null || !parts || state().remoteKey !== null) return;
    const accepted = await host.confirm({
      title: "Eliminar rama remota",
      description: `Se eliminará «${parts.branch}» del remoto «${parts.remote}».`,
      consequence: "Esta acción afecta al repositorio compartido.",
      confirmLabel: "Eliminar rama remota",
      intent: "danger",
      preference: "remote",
    });
    if (!accepted) return;
    await underKey("remoteKey", `delete:${name}`, async () => {
      const progress = host.showProgress("Eliminando rama remota…", `Quitando «${name}» del remoto.`);
      try {
        await branchClient.removeRemote(repoPath, parts.remote, parts.branch);
        await host.reload("remote-branch");
        progress.success(`Rama remota «${name}» eliminada.`);
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
  };

  /** Moves `target` up to the current branch, only as a fast-forward and after confirmation. */
  const fastForward = async (target: string) => {
    const source = host.currentBranch;
    if (repoPath === null || source === null || state().branchKey !== null || state().overlay !== null) return;
    await underKey("branchKey", `fast-forward:${target}`, async () => {
      try {
        const preview = await branchClient.previewFastForward(repoPath, source, target);
        if (preview.status === "up-to-date") {
          host.showMessage(`«${target}» ya está actualizada.`, "info", `No hay commits nuevos en «${source}».`);
          return;
        }
        if (preview.status !== "fast-forward" || !preview.canMerge) {
          host.showMessage(
            "No se puede avanzar la rama base.",
            "warning",
            preview.unavailableReason ?? "Las ramas divergieron. Usa merge o rebase para integrarlas.",
          );
          return;
        }
        const accepted = await host.confirm({
          title: "Avanzar rama base",
          description: `«${target}» avanzará hasta el commit actual de «${source}».`,
          consequence: "Solo se permite un fast-forward: no se creará un commit de merge ni se reescribirá historia divergente.",
          confirmLabel: "Avanzar base",
          intent: "warning",
          preference: "history",
        });
        if (!accepted) return;
        const progress = host.showProgress("Avanzando rama base…", `Actualizando «${target}» hasta «${source}».`);
        try {
          await branchClient.fastForward(repoPath, source, target);
          await host.reload("branch");
          progress.success(`«${target}» avanzó hasta «${source}».`);
        } catch (error) {
          progress.error(errorMessage(error), undefined, failureOptions(error));
        }
      } catch (error) {
        failed(error);
      }
    });
  };

  const copyName = async (name: string) => {
    const write = host.writeClipboard ?? ((text: string) => navigator.clipboard.writeText(text));
    try {
      await write(name);
      host.showMessage("Nombre de rama copiado.", "success", name);
    } catch {
      host.showMessage("No se pudo copiar el nombre de la rama.", "error", undefined, undefined, { record: false });
    }
  };

  /** Sets (or, with null, clears) where the creation form's next branch starts. */
  const setStartPoint = (startPoint: string | null) => set({ startPoint });

  return { checkout, checkoutRemote, create, rename, remove, link, removeRemote, fastForward, copyName, setStartPoint };
}

/** The rename can be sent: a non-blank text that differs from the current name (letter case counts). */
export const canRename = (oldName: string, input: string) => input.trim() !== "" && input !== oldName;
