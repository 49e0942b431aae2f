// Revert, cherry-pick and reset of a chosen commit, as the history's commit
// menu starts them: one history action at a time, each confirmed first.

import { useRef, useState, type ReactNode } from "react";
import { errorKind, errorMessage } from "../../shared/backend";
import { commitClient } from "../../shared/backend/clients";
import { useConfirmAction } from "../../shared/confirm";
import { useDialogNotices } from "../../shared/dialogFailure";
import { failureOptions, type ProgressHandle, type ShowMessage, type ShowProgress } from "../../shared/notify";
import { operationInProgress, pickingInProgress, type HistoryEntry, type RepositoryStatus } from "../../shared/repository";
import { ResetDialog, type ResetMode } from "./ResetDialog";

export interface CommitActionsOptions {
  status: RepositoryStatus | null;
  /** The repository lists are loading. */
  loading?: boolean;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  reloadRepository: (options?: { selectHead?: boolean }) => Promise<RepositoryStatus>;
  /** A cherry-pick or a revert stopped on conflicts: show the changes view and the first conflicted file. */
  onConflicts: (firstConflictPath: string | null) => void;
  /** A reset moved the branch: close the review pane and any open diff. */
  onReset?: () => void;
  /** A revert created a commit: close any message edit form. */
  onReverted?: () => void;
}

export interface CommitActions {
  /** "revert", "cherry-pick" or "reset" while one runs. */
  commitAction: string | null;
  /** Whether cherry-pick and reset are offered now. */
  canRewrite: boolean;
  revert: (entry: HistoryEntry) => void;
  cherryPick: (entry: HistoryEntry) => void;
  resetToCommit: (entry: HistoryEntry) => void;
  /** The reset dialog while it is open. */
  dialog: ReactNode;
}

function subjectOf(entry: HistoryEntry): string {
  return entry.subject.trim() === "" ? entry.shortHash : entry.subject;
}

export function useCommitActions(options: CommitActionsOptions): CommitActions {
  const { status, showProgress, showMessage } = options;
  const confirm = useConfirmAction();
  const [commitAction, setCommitAction] = useState<string | null>(null);
  const [resetTarget, setResetTarget] = useState<HistoryEntry | null>(null);
  const running = useRef(false);
  const operation = status !== null && operationInProgress(status);
  const idle = status !== null && commitAction === null && !options.loading;

  const exclusive = async (name: string, work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setCommitAction(name);
    try {
      await work();
    } finally {
      running.current = false;
      setCommitAction(null);
    }
  };

  // A cherry-pick or a revert that Git stopped on conflicts (the failure's kind says so, or the
  // repository shows it) is waiting in Cambios to be resolved, continued or aborted there; any
  // other failure is shown as it came.
  const stoppedOrFailed = async (progress: ProgressHandle, error: unknown, verb: "cherry-pick" | "revert") => {
    let next: RepositoryStatus | null;
    try {
      next = await options.reloadRepository();
    } catch {
      next = null;
    }
    const conflicted = next?.files.find((file) => file.kind === "conflict") ?? null;
    if (errorKind(error) === "conflict" || (next && (pickingInProgress(next) === verb || conflicted))) {
      progress.dismiss();
      options.onConflicts(conflicted?.path ?? null);
      showMessage(`El ${verb} tiene conflictos. Resuélvelos y continúa desde Cambios.`, "warning", undefined, undefined, { errorKind: "conflict" });
    } else {
      progress.error(errorMessage(error), undefined, failureOptions(error));
    }
  };

  const revert = (entry: HistoryEntry) => {
    if (!status || running.current) return;
    const root = status.root;
    const merge = entry.parents.length > 1;
    void (async () => {
      const accepted = await confirm({
        title: "Revertir commit",
        description: merge
          ? `Se creará un nuevo commit para deshacer «${subjectOf(entry)}» usando la primera línea principal.`
          : `Se creará un nuevo commit para deshacer «${subjectOf(entry)}».`,
        consequence: "El commit original se conservará y se añadirá un commit de reversión.",
        confirmLabel: "Revertir commit",
        intent: "warning",
        preference: "history",
      });
      if (!accepted) return;
      await exclusive("revert", async () => {
        const progress = showProgress("Revirtiendo commit…", "Creando un nuevo commit de reversión.");
        try {
          await commitClient.revert(root, entry.hash, merge ? 1 : null);
          await options.reloadRepository({ selectHead: true });
          options.onReverted?.();
          progress.success("Commit revertido con un nuevo commit.");
        } catch (error) {
          await stoppedOrFailed(progress, error, "revert");
        }
      });
    })();
  };

  const cherryPick = (entry: HistoryEntry) => {
    if (!status || operation || running.current) return;
    const root = status.root;
    void (async () => {
      const accepted = await confirm({
        title: "Aplicar cherry-pick",
        description: `Se aplicará «${subjectOf(entry)}» sobre la rama actual «${status.branch}».`,
        consequence: "Se creará un nuevo commit con los cambios seleccionados. Si hay conflictos, podrás resolverlos desde Cambios.",
        confirmLabel: "Aplicar commit",
        intent: "info",
        preference: "history",
      });
      if (!accepted) return;
      await exclusive("cherry-pick", async () => {
        const progress = showProgress("Aplicando cherry-pick…", "Aplicando el commit sobre la rama actual.");
        try {
          await commitClient.cherryPick(root, entry.hash);
          await options.reloadRepository({ selectHead: true });
          progress.success("Cherry-pick aplicado correctamente.");
        } catch (error) {
          await stoppedOrFailed(progress, error, "cherry-pick");
        }
      });
    })();
  };

  // The reset dialog stays open when Git refuses: it says why inside itself.
  const resetNotices = useDialogNotices(resetTarget !== null, showMessage, showProgress);
  const applyReset = (mode: ResetMode) => {
    if (!status || !resetTarget) return;
    const root = status.root;
    const target = resetTarget;
    void exclusive("reset", async () => {
      const progress = resetNotices.showProgress(`Aplicando reset ${mode}…`, `Moviendo ${status.branch} hasta ${target.shortHash}.`);
      try {
        await commitClient.reset(root, target.hash, mode);
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
        return;
      }
      // The reset is done: the dialog goes, and a reading that fails afterwards is no failure of
      // the reset's (the dialog kept open would invite a second one).
      setResetTarget(null);
      options.onReset?.();
      progress.success(`Reset ${mode} aplicado.`);
      try {
        await options.reloadRepository({ selectHead: true });
      } catch (error) {
        showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
      }
    });
  };

  return {
    commitAction,
    canRewrite: idle && !operation,
    revert,
    cherryPick,
    resetToCommit: (entry) => {
      if (idle && !operation) setResetTarget(entry);
    },
    dialog:
      resetTarget && status ? (
        <ResetDialog
          target={resetTarget}
          branch={status.branch}
          running={commitAction === "reset"}
          failure={resetNotices.notice}
          onApply={applyReset}
          onClose={() => setResetTarget(null)}
        />
      ) : null,
  };
}
