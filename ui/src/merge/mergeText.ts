// The sentences of the merge flow that depend on its data: the command line shown with its
// notifications, the error card built from a rejection, and the preview summary.

import type { BackendError } from "../shared/backend";
import type { MergePreview, MergeStrategyWord } from "../shared/backend/clients";

export interface MergeErrorCard {
  title: string;
  detail: string;
  technicalDetail: string;
  sourceBranch?: string;
  targetBranch?: string;
  command?: string;
}

/** The merge as a Git command line, naming the target in a trailing comment. */
export function mergeCommandText(source: string, target: string, strategy: MergeStrategyWord): string {
  return `git merge${strategy === "no-ff" ? " --no-ff" : ""} ${source}  # destino: ${target}`;
}

/** The key under which a repository's merge notifications replace each other. */
export function mergeProblemKey(root: string): string {
  return `${root}:isolated-merge`;
}

/** "1 archivo requiere resolución." / "3 archivos requieren resolución." */
export function conflictSentence(count: number): string {
  return count === 1 ? `${count} archivo requiere resolución.` : `${count} archivos requieren resolución.`;
}

export const CONTINUE_MERGE_COMMAND = "git merge --continue";
export const ABORT_MERGE_COMMAND = "git merge --abort";

/** The titles of the resolve actions' failures, by the command shown with them. */
const STEP_TITLES: Record<string, string> = {
  [CONTINUE_MERGE_COMMAND]: "No se pudo continuar el merge",
  [ABORT_MERGE_COMMAND]: "No se pudo abortar el merge",
};

/** What the card knows of the step that failed: the branches, the command, and whether it ran in a temporary worktree. */
export interface MergeFailureContext {
  sourceBranch?: string;
  targetBranch?: string;
  command?: string;
  isolated?: boolean;
}

/**
 * The error card of a merge that failed for another reason than conflicts, chosen by the
 * failure's kind; Git's text is its technical detail.
 */
export function mergeErrorCard(failure: BackendError, { isolated, ...context }: MergeFailureContext): MergeErrorCard {
  const step = context.command !== undefined && Object.hasOwn(STEP_TITLES, context.command) ? STEP_TITLES[context.command] : null;
  // A refusal the backend undid says so in its own sentence; Git's text is the technical detail.
  const base =
    failure.kind === "would-overwrite"
      ? { title: "No se puede iniciar el merge", detail: "Tus cambios locales serían sobrescritos por esta operación." }
      : {
          title: step ?? (isolated === true ? "No se pudo preparar el merge aislado" : "No se pudo iniciar el merge"),
          detail: failure.detail !== undefined ? failure.message : "Git no pudo completar la integración. Revisa los detalles para conocer el motivo.",
        };
  return { ...base, technicalDetail: failure.detail ?? failure.message, ...context };
}

/** What the clipboard receives from "Copiar detalles". */
export function errorCardText(card: MergeErrorCard): string {
  const missing = "No disponible";
  return [
    "Operación: Merge",
    `Rama origen: ${card.sourceBranch || missing}`,
    `Rama destino: ${card.targetBranch || missing}`,
    `Comando: ${card.command || "git merge"}`,
    "",
    card.detail,
    "",
    card.technicalDetail,
  ].join("\n");
}

/** What the preview says of each operation in progress that refuses a merge. */
const IN_PROGRESS_SENTENCES: Readonly<Record<string, string>> = {
  "cherry-pick": "Hay un cherry-pick en curso. Finalízalo o abórtalo antes de iniciar un merge.",
  revert: "Hay un revert en curso. Finalízalo o abórtalo antes de iniciar un merge.",
  merge: "Hay un merge en curso. Resuélvelo o abórtalo antes de iniciar otro.",
  rebase: "Hay un rebase en curso. Resuélvelo o abórtalo antes de iniciar un merge.",
};

/**
 * The sentence explaining why the preview failed, chosen by the failure's kind (a branch's name
 * such as "rebase-ui" in the message never passes for an operation in progress).
 */
export function previewErrorSentence(error: BackendError): string {
  if (error.kind === "operation-in-progress" && error.pendingOperation !== undefined && Object.hasOwn(IN_PROGRESS_SENTENCES, error.pendingOperation))
    return IN_PROGRESS_SENTENCES[error.pendingOperation];
  // The preview refuses a branch that is gone, the same branch twice, or no branch checked out.
  if (error.kind === "not-found" || error.kind === "validation") return "La rama seleccionada ya no está disponible para fusionar.";
  return "Git no pudo analizar la relación entre las ramas.";
}

export interface PreviewSummaryText {
  title: string;
  lines: string[];
}

const integrateCount = (n: number) => (n === 1 ? `${n} commit por integrar` : `${n} commits por integrar`);

/** The preview summary's heading and lines, by the first rule that matches. */
export function previewSummaryText(
  source: string,
  target: string,
  preview: MergePreview | null,
  loading: boolean,
  error: BackendError | null,
): PreviewSummaryText {
  if (loading) return { title: "Analizando la relación entre las ramas…", lines: [] };
  if (error !== null) return { title: "Merge no disponible en el estado actual del repositorio.", lines: [previewErrorSentence(error)] };
  if (source !== "" && source === target) return { title: "Selecciona dos ramas distintas.", lines: ["El origen y el destino no pueden ser iguales."] };
  if (!preview) return { title: "Selecciona origen y destino para ver el resumen.", lines: [] };
  if (!preview.canMerge) return { title: "Merge no disponible.", lines: preview.unavailableReason ? [preview.unavailableReason] : [] };
  const n = preview.commitsToIntegrate;
  if (preview.status === "up-to-date") return { title: "Esta rama ya está integrada.", lines: ["No hay cambios nuevos que fusionar."] };
  if (preview.status === "fast-forward") {
    const counted = n > 0 ? [integrateCount(n)] : [];
    return preview.willCreateMergeCommit
      ? { title: "Se creará un commit de merge.", lines: ["La estrategia seleccionada conserva explícitamente la integración en el historial.", ...counted] }
      : { title: "Fast-forward disponible.", lines: ["El destino puede avanzar sin crear un commit de merge adicional.", ...counted] };
  }
  if (preview.status === "merge") {
    const diverged = preview.targetOnlyCommits > 0;
    return {
      title: diverged ? "Las ramas han avanzado por separado." : "Se realizará un merge.",
      lines: [
        n === 1 ? `${n} commit se integrará en ${target}.` : `${n} commits se integrarán en ${target}.`,
        ...(diverged ? ["Git creará un commit de merge si la integración se completa."] : []),
      ],
    };
  }
  return { title: "Selecciona origen y destino para ver el resumen.", lines: [] };
}
