// The worktree manager's rules: which branches a new worktree may use, how
// the form starts, what it refuses, and how each listed worktree reads.

import type { GitWorktree } from "../shared/backend/clients/worktrees";
import { sameRepositoryPath, type GitBranch } from "../shared/repository";

export type WorktreeMode = "existing" | "new" | "commit";

export interface PreferredCommit {
  hash: string;
  shortHash: string;
  subject: string;
}

export interface WorktreeFormState {
  location: string;
  mode: WorktreeMode;
  existingBranch: string;
  newBranch: string;
  startPoint: string;
}

/** The local branches no listed worktree has checked out. */
export function availableBranches(branches: readonly GitBranch[], worktrees: readonly GitWorktree[]): GitBranch[] {
  const used = new Set(worktrees.map((worktree) => worktree.branch).filter((branch): branch is string => branch !== null));
  return branches.filter((branch) => !used.has(branch.name));
}

/** The form as the manager opens: commit mode for a preferred commit, else an available branch, else a new one. */
export function initialWorktreeForm(
  branches: readonly GitBranch[],
  worktrees: readonly GitWorktree[],
  preferredBranch: string | null,
  preferredCommit: PreferredCommit | null,
): WorktreeFormState {
  const available = availableBranches(branches, worktrees);
  const current = branches.find((branch) => branch.current)?.name;
  const existingBranch = available.find((branch) => branch.name === preferredBranch)?.name ?? available[0]?.name ?? "";
  return {
    location: "",
    mode: preferredCommit ? "commit" : available.length > 0 ? "existing" : "new",
    existingBranch,
    newBranch: "",
    startPoint: preferredCommit?.hash ?? current ?? "HEAD",
  };
}

/** Whether the mode has what it needs and a location is given. */
export function worktreeFormReady(form: WorktreeFormState, preferredCommit: PreferredCommit | null): boolean {
  return worktreeFormProblem(form, preferredCommit) === null;
}

/** The form's own refusal, or null. */
export function worktreeFormProblem(form: WorktreeFormState, preferredCommit: PreferredCommit | null): string | null {
  if (form.location.trim() === "") return "Elige una ubicación para el worktree.";
  if (form.mode === "existing" && form.existingBranch.trim() === "") return "Selecciona una rama local.";
  if (form.mode === "new" && form.newBranch.trim() === "") return "Escribe el nombre de la nueva rama.";
  if (form.mode === "commit" && !preferredCommit?.hash) return "No se pudo resolver el commit seleccionado.";
  return null;
}

/** The row's title: bare, branch, detached head, or none. */
export function worktreeLabel(worktree: GitWorktree): string {
  if (worktree.bare) return "Repositorio bare";
  if (worktree.branch) return worktree.branch;
  if (worktree.detached) return `HEAD separado · ${worktree.shortHead || "sin HEAD"}`;
  return "Sin rama asociada";
}

/** "Bloqueado" and "Podable" with their reasons, joined; empty when neither. */
export function worktreeState(worktree: GitWorktree): string {
  const parts: string[] = [];
  if (worktree.locked) parts.push(worktree.lockReason ? `Bloqueado: ${worktree.lockReason}` : "Bloqueado");
  if (worktree.prunable) parts.push(worktree.prunableReason ? `Podable: ${worktree.prunableReason}` : "Podable");
  return parts.join(" · ");
}

/** Whether the worktree is the repository open in this tab. */
export const isOpenWorktree = (worktree: GitWorktree, root: string) => sameRepositoryPath(worktree.path, root);

/** The branches a worktree may switch to: its own and those no worktree has checked out. */
export function switchChoices(branches: readonly GitBranch[], worktrees: readonly GitWorktree[], worktree: GitWorktree): string[] {
  const used = new Set(worktrees.map((other) => other.branch).filter((branch): branch is string => branch !== null));
  return branches.filter((branch) => branch.name === worktree.branch || !used.has(branch.name)).map((branch) => branch.name);
}

/** Git's lock on a worktree it is still making: a killed creation leaves it, and the backend removes such a half-made worktree. */
const ADDING_LOCK_REASON = "initializing";

export const canRemoveWorktree = (worktree: GitWorktree, root: string, busy: boolean) =>
  !busy &&
  !worktree.isMain &&
  (!worktree.locked || worktree.lockReason === ADDING_LOCK_REASON) &&
  !worktree.prunable &&
  !isOpenWorktree(worktree, root);
