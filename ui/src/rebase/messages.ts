// The texts of the rebase flow that depend on counts, names or a preview.

import { errorDetail, errorKind, errorMessage } from "../shared/backend";
import type { RebasePreview } from "../shared/backend/clients";

export const CONTINUE_COMMAND = "git rebase --continue";
export const SKIP_COMMAND = "git rebase --skip";
export const ABORT_COMMAND = "git rebase --abort";

/** The Git command a start stands for, shown with its notifications and in the error card. */
export function startCommand(interactive: boolean, source: string, base: string): string {
  return interactive ? `git rebase -i ${base} ${source}` : `git rebase ${base} ${source}`;
}

/** The key that ties a repository's rebase notifications together. */
export function problemKey(root: string): string {
  return `rebase:${root}`;
}

/** The closing sentence about published commits, with its leading space. */
export function publishedSentence(published: number): string {
  if (published <= 0) return " No se hizo push.";
  return published === 1
    ? " 1 commit publicado cambió de hash; el remoto todavía conserva la versión anterior y Push ofrecerá actualizarlo con force-with-lease."
    : ` ${published} commits publicados cambiaron de hash; el remoto todavía conserva la versión anterior y Push ofrecerá actualizarlo con force-with-lease.`;
}

export function conflictFilesText(count: number): string {
  return count === 1 ? "1 archivo requiere resolución." : `${count} archivos requieren resolución.`;
}

export function reappliedText(count: number, source: string, base: string): string {
  return count === 1
    ? `${count} commit fue reaplicado de ${source} sobre ${base}.`
    : `${count} commits fueron reaplicados de ${source} sobre ${base}.`;
}

/** How many commits a plan writes: a dropped commit writes none, a squash or fixup folds into the one before. */
export function commitsWritten(plan: readonly { action: string }[]): number {
  return plan.filter((item) => item.action !== "drop" && item.action !== "squash" && item.action !== "fixup").length;
}

/** " La rama queda con … pendiente(s) de publicar." for a branch ahead of its upstream, else nothing. */
export function aheadSentence(ahead: number): string {
  if (ahead <= 0) return "";
  return ahead === 1 ? " La rama queda con 1 commit pendiente de publicar." : ` La rama queda con ${ahead} commits pendientes de publicar.`;
}

export interface StartFailure {
  title: string;
  detail: string;
}

/** How a failed start (or resolve action) reads when no pending record explains it. */
export function startFailure(failure: unknown, source: string): StartFailure {
  if (errorKind(failure) === "would-overwrite") {
    return {
      title: "No se puede iniciar el rebase",
      detail: `Tus cambios locales serían sobrescritos por esta operación${source !== "" ? ` en ${source}` : ""}.`,
    };
  }
  // A refusal by a lock file is the backend's sentence, which names the file and what to do; a
  // refusal the backend undid says so in its own sentence, Git's text being its detail.
  if (errorKind(failure) === "locked" || errorDetail(failure) !== undefined) return { title: "No se pudo iniciar el rebase", detail: errorMessage(failure) };
  return { title: "No se pudo iniciar el rebase", detail: "Git no pudo completar la reescritura. Revisa los detalles para conocer el motivo." };
}

const STEP_TITLES: Record<string, string> = {
  [CONTINUE_COMMAND]: "No se pudo continuar el rebase",
  [SKIP_COMMAND]: "No se pudo omitir el commit",
  [ABORT_COMMAND]: "No se pudo abortar el rebase",
};

/**
 * How a failed start or resolve action reads when no conflict explains it: a resolve action
 * keeps its own title. Files of the user's in the way of a continue, a skip or an abort are
 * named by the backend's sentence: nothing is being started then.
 */
export function actionFailure(error: unknown, source: string, command: string): StartFailure {
  if (!Object.hasOwn(STEP_TITLES, command)) return startFailure(error, source);
  if (errorKind(error) === "would-overwrite") return { title: STEP_TITLES[command], detail: errorMessage(error) };
  return { ...startFailure(error, source), title: STEP_TITLES[command] };
}

export interface StatusText {
  title: string;
  detail: string;
}

const STATUS_TEXTS: Record<string, StatusText> = {
  "up-to-date": { title: "Ya está actualizada", detail: "No hay commits por reaplicar." },
  dirty: { title: "No se puede iniciar el rebase", detail: "La rama a reescribir tiene cambios locales sin commit." },
  unavailable: { title: "No se puede usar esta rama", detail: "La rama ya está abierta en otro workspace." },
  incompatible: { title: "Rebase no disponible", detail: "Existe otra operación Git en curso. Resuélvela o abórtala antes de continuar." },
  "same-branch": { title: "Selecciona ramas distintas", detail: "La rama a reescribir y la base deben ser diferentes." },
};

const READY_TEXT: StatusText = { title: "Lista para reescribir", detail: "Git reaplicará los commits sobre la base seleccionada." };

export function previewStatusText(status: string): StatusText {
  return Object.hasOwn(STATUS_TEXTS, status) ? STATUS_TEXTS[status] : READY_TEXT;
}

export function reapplyLine(count: number): string {
  return count === 1 ? "1 commit será reaplicado." : `${count} commits serán reaplicados.`;
}

export function publishedWarning(count: number): string {
  return count === 1 ? "⚠ 1 commit publicado será reescrito." : `⚠ ${count} commits publicados serán reescritos.`;
}

export interface WorkspaceLine {
  text: string;
  tooltip: string;
}

/**
 * What the rebase does to the workspace's branch, under the form. `changes` is the number of
 * changed files the workspace holds now: another branch is rewritten without touching them, and
 * the line does not call such a workspace one without changes.
 */
export function workspaceLine(preview: RebasePreview | null, workspaceBranch: string, changes: number): WorkspaceLine {
  if (!preview) return { text: "Elige ramas para previsualizar", tooltip: "Selecciona la rama a reescribir y la base para calcular el resultado." };
  if (preview.commitsToReapply <= 0) return { text: "Sin cambios por aplicar", tooltip: "No se realizará ningún cambio." };
  if (preview.sourceIsWorkspace) return { text: "Esta rama se reescribirá", tooltip: "Esta operación reescribirá la rama activa." };
  if (changes <= 0) return { text: "Workspace actual sin cambios", tooltip: `Permanecerás en ${workspaceBranch}.` };
  return {
    text: `Workspace actual con ${changes === 1 ? "1 cambio" : `${changes} cambios`}`,
    tooltip: `Permanecerás en ${workspaceBranch}. Tus cambios actuales permanecerán sin modificar.`,
  };
}
