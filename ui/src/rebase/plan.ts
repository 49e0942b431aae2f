// The interactive plan: built from the previewed commits, edited row by row,
// and checked before it may run.

import type { InteractiveRebasePreview, RebasePlanCommit, RebaseTodoAction, RebaseTodoItem } from "../shared/backend/clients";

export interface ActionChoice {
  action: RebaseTodoAction;
  label: string;
  description: string;
}

export const ACTION_CHOICES: readonly ActionChoice[] = [
  { action: "pick", label: "pick · aplicar", description: "Se aplicará" },
  { action: "reword", label: "reword · cambiar mensaje", description: "Cambiará el mensaje" },
  { action: "edit", label: "edit · detenerse", description: "Se detendrá" },
  { action: "squash", label: "squash · unir y conservar mensajes", description: "Se unirá conservando mensajes" },
  { action: "fixup", label: "fixup · unir sin mensaje", description: "Se unirá sin conservar este mensaje" },
  { action: "drop", label: "drop · omitir", description: "Se omitirá" },
];

/** The action's whole label, as its select offers it. */
export function actionLabel(action: RebaseTodoAction): string {
  return ACTION_CHOICES.find((choice) => choice.action === action)?.label ?? action;
}

export function actionDescription(action: RebaseTodoAction): string {
  return ACTION_CHOICES.find((choice) => choice.action === action)?.description ?? "";
}

/** Every previewed commit picked with its own message, oldest first. */
export function planFromCommits(commits: readonly RebasePlanCommit[]): RebaseTodoItem[] {
  return commits.map((commit) => ({ hash: commit.hash, action: "pick", message: commit.message }));
}

/** The plan with the item at `index` exchanged with the one `step` away; unchanged when either is missing. */
export function movePlanItem(plan: readonly RebaseTodoItem[], index: number, step: number): RebaseTodoItem[] {
  const other = index + step;
  if (!Number.isInteger(index) || !Number.isInteger(other) || index < 0 || other < 0 || index >= plan.length || other >= plan.length) {
    return [...plan];
  }
  const next = [...plan];
  [next[index], next[other]] = [next[other], next[index]];
  return next;
}

/** The plan with one item changed; unchanged when there is no item at `index`. */
export function changePlanItem(plan: readonly RebaseTodoItem[], index: number, change: Partial<Omit<RebaseTodoItem, "hash">>): RebaseTodoItem[] {
  if (index < 0 || index >= plan.length) return [...plan];
  return plan.map((item, at) => (at === index ? { ...item, ...change } : item));
}

const KEPT: ReadonlySet<RebaseTodoAction> = new Set(["pick", "reword", "edit"]);

export const EARLY_SQUASH_MESSAGE = "squash y fixup necesitan un commit anterior que conservar.";
export const NOTHING_KEPT_MESSAGE = "Conserva al menos un commit en el plan.";

/** Why the plan cannot run, or null: a squash or fixup needs a kept commit before it, and something must be kept. */
export function planProblem(plan: readonly RebaseTodoItem[]): string | null {
  let kept = false;
  for (const item of plan) {
    if (item.action === "drop") continue;
    if (KEPT.has(item.action)) {
      kept = true;
    } else if (!kept) {
      return EARLY_SQUASH_MESSAGE;
    }
  }
  return plan.length > 0 && !kept ? NOTHING_KEPT_MESSAGE : null;
}

/**
 * Whether the plan may run. In interactive mode it must cover every previewed commit exactly once
 * (same count, every hash among the preview's), keep a commit and squash nothing into thin air.
 */
export function planAcceptable(interactive: boolean, preview: InteractiveRebasePreview | null, plan: readonly RebaseTodoItem[]): boolean {
  if (!interactive) return true;
  if (!preview || plan.length !== preview.commits.length || plan.length === 0) return false;
  const offered = new Set(preview.commits.map((commit) => commit.hash));
  const seen = new Set(plan.map((item) => item.hash));
  if (seen.size !== plan.length || plan.some((item) => !offered.has(item.hash))) return false;
  return planProblem(plan) === null;
}
