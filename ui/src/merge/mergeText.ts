// The sentences of the merge flow that depend on its data: the command line shown with its
// notifications, the error card built from a rejection, and the preview summary.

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

/** Whether the text says that the merge would overwrite uncommitted local changes. */
export function readsAsLocalChanges(message: string): boolean {
  const text = message.toLowerCase();
  const followed = (first: string, ...later: string[]) => {
    const at = text.indexOf(first);
    return at >= 0 && later.some((word) => text.indexOf(word, at + first.length) >= 0);
  };
  return (
    text.includes("would be overwritten") ||
    followed("local changes", "overwrit", "conflict") ||
    followed("cambios locales", "sobrescrib", "impedir") ||
    followed("working tree", "overwrit", "conflict")
  );
}

export const CONTINUE_MERGE_COMMAND = "git merge --continue";
export const ABORT_MERGE_COMMAND = "git merge --abort";

/** The titles of the resolve actions' failures, by the command shown with them. */
const STEP_TITLES: Record<string, string> = {
  [CONTINUE_MERGE_COMMAND]: "No se pudo continuar el merge",
  [ABORT_MERGE_COMMAND]: "No se pudo abortar el merge",
};

/** The error card of a merge that failed for another reason than conflicts; Git's text is its technical detail. */
export function mergeErrorCard(message: string, context: { sourceBranch?: string; targetBranch?: string; command?: string }): MergeErrorCard {
  const step = context.command !== undefined && Object.hasOwn(STEP_TITLES, context.command) ? STEP_TITLES[context.command] : null;
  const base = readsAsLocalChanges(message)
    ? { title: "No se puede iniciar el merge", detail: "Tus cambios locales serían sobrescritos por esta operación." }
    : {
        title: step ?? (message.includes("worktree") ? "No se pudo preparar el merge aislado" : "No se pudo iniciar el merge"),
        detail: "Git no pudo completar la integración. Revisa los detalles para conocer el motivo.",
      };
  return { ...base, technicalDetail: message, ...context };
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

/** The sentence explaining why the preview failed, chosen from the backend's message. */
export function previewErrorSentence(message: string): string {
  const text = message.toLowerCase();
  if (text.includes("cherry-pick") || text.includes("cherry pick")) return "Hay un cherry-pick en curso. Finalízalo o abórtalo antes de iniciar un merge.";
  if (text.includes("revert")) return "Hay un revert en curso. Finalízalo o abórtalo antes de iniciar un merge.";
  if (text.includes("merge") && ["pendiente", "curso", "in progress", "merge_head"].some((word) => text.includes(word)))
    return "Hay un merge en curso. Resuélvelo o abórtalo antes de iniciar otro.";
  if (text.includes("rebase")) return "Hay un rebase en curso. Resuélvelo o abórtalo antes de iniciar un merge.";
  if (text.includes("rama") && ["no existe", "distinta", "activa"].some((word) => text.includes(word)))
    return "La rama seleccionada ya no está disponible para fusionar.";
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
  error: string | null,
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
