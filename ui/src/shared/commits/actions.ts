// The commit flows that both the history's menu and the commit detail's
// menu start. They report only through the notifications and refresh
// through the host's reload.

import { BackendGateway, errorMessage } from "../backend";
import type { ConfirmAction } from "../confirm";
import type { ShowMessage, ShowProgress } from "../notify";
import type { HistoryEntry, RepositoryStatus } from "../repository";

export type CommitAction = "revert" | "cherry-pick" | "edit";

export interface CommitFlowContext {
  repoPath: string;
  confirmAction: ConfirmAction;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  clearMessages?: () => void;
  /** Re-reads the repository; with `selectHead` the new HEAD becomes the selected commit. */
  reloadRepository: (options: { selectHead?: boolean }) => Promise<RepositoryStatus | unknown>;
  setCommitAction: (action: CommitAction | null) => void;
}

const subjectOf = (entry: Pick<HistoryEntry, "subject" | "shortHash">) => (entry.subject.trim() === "" ? entry.shortHash : entry.subject);

export async function runRevert(context: CommitFlowContext, entry: HistoryEntry, onDone?: () => void): Promise<void> {
  const merge = entry.parents.length > 1;
  const confirmed = await context.confirmAction({
    title: "Revertir commit",
    description: merge
      ? `Se creará un nuevo commit para deshacer «${subjectOf(entry)}» usando la primera línea principal.`
      : `Se creará un nuevo commit para deshacer «${subjectOf(entry)}».`,
    consequence: "El commit original se conservará y se añadirá un commit de reversión.",
    confirmLabel: "Revertir commit",
    intent: "warning",
    preference: "history",
  });
  if (!confirmed) return;
  context.setCommitAction("revert");
  const progress = context.showProgress("Revirtiendo commit…", "Creando un nuevo commit de reversión.");
  try {
    await BackendGateway.revertCommit(context.repoPath, entry.hash, merge ? 1 : null);
    await context.reloadRepository({ selectHead: true });
    onDone?.();
    progress.success("Commit revertido con un nuevo commit.");
  } catch (error) {
    progress.error(errorMessage(error));
  } finally {
    context.setCommitAction(null);
  }
}

export async function runCherryPick(
  context: CommitFlowContext & { currentBranch: string; onConflicts?: (status: RepositoryStatus) => void },
  entry: HistoryEntry,
): Promise<void> {
  const confirmed = await context.confirmAction({
    title: "Aplicar cherry-pick",
    description: `Se aplicará «${subjectOf(entry)}» sobre la rama actual «${context.currentBranch}».`,
    consequence: "Se creará un nuevo commit con los cambios seleccionados. Si hay conflictos, podrás resolverlos desde Cambios.",
    confirmLabel: "Aplicar commit",
    intent: "info",
    preference: "history",
  });
  if (!confirmed) return;
  context.setCommitAction("cherry-pick");
  context.clearMessages?.();
  const progress = context.showProgress("Aplicando cherry-pick…", "Aplicando el commit sobre la rama actual.");
  try {
    await BackendGateway.cherryPickCommit(context.repoPath, entry.hash);
    await context.reloadRepository({ selectHead: true });
    progress.success("Cherry-pick aplicado correctamente.");
  } catch (error) {
    let status: RepositoryStatus | null = null;
    try {
      const value = await context.reloadRepository({});
      status = typeof value === "object" && value !== null && "files" in value ? (value as RepositoryStatus) : null;
    } catch {
      status = null;
    }
    if (status && (status.cherryPickInProgress || status.files.some((file) => file.kind === "conflict"))) {
      progress.dismiss();
      context.onConflicts?.(status);
      context.showMessage("El cherry-pick tiene conflictos. Resuélvelos y continúa desde Cambios.", "warning");
    } else {
      progress.error(errorMessage(error));
    }
  } finally {
    context.setCommitAction(null);
  }
}
