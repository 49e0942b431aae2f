// The labels, titles and states of the Fetch, Pull and Push buttons.

import type { RebasePushState } from "../shared/backend/clients/sync";
import { currentUpstream, type GitBranch, type RepositoryStatus } from "../shared/repository";
import type { SyncAction } from "./messages";

export interface SyncButton {
  label: string;
  title: string;
  disabled: boolean;
}

export interface SyncButtonsInput {
  status: RepositoryStatus;
  currentBranch: GitBranch | null;
  running: SyncAction | null;
  /** The merge or rebase flow performs an action, or a rebase operation is pending. */
  flowBusy: boolean;
  /** The rebase push state of the current branch, if any. */
  rebasePushState: RebasePushState | null;
}

export function pullTitle(behind: number): string {
  if (behind <= 0) return "Integrar cambios del remoto en tu rama actual.";
  return behind === 1 ? `Integrar ${behind} commit pendiente del remoto.` : `Integrar ${behind} commits pendientes del remoto.`;
}

/** The Push title; `upstream` is the current branch's live upstream (none when gone). */
export function pushTitle(ahead: number, upstream: string | null, rebasePushState: RebasePushState | null, branchName: string): string {
  if (rebasePushState) {
    return `La historia de ${branchName} fue reescrita. Se publicará con force-with-lease para proteger los cambios remotos.`;
  }
  if (!upstream) return "Publicar la rama actual en un remoto.";
  if (ahead <= 0) return "No hay commits pendientes de enviar.";
  return ahead === 1 ? `${ahead} commit pendiente de publicar en ${upstream}.` : `${ahead} commits pendientes de publicar en ${upstream}.`;
}

/** Whether the three actions are unavailable: a synchronisation, a flow action or a rebase stands in the way. */
export function syncBlocked(status: RepositoryStatus, running: SyncAction | null, flowBusy: boolean): boolean {
  return running !== null || flowBusy || status.rebaseInProgress;
}

export function syncButtons(input: SyncButtonsInput): Record<SyncAction, SyncButton> {
  const { status, currentBranch, running, rebasePushState } = input;
  const behind = Math.max(0, status.behind);
  const ahead = Math.max(0, status.ahead);
  const disabled = syncBlocked(status, running, input.flowBusy);
  const branchName = currentBranch?.name ?? status.branch;
  const upstream = currentUpstream(status, currentBranch);
  const pushLabel = running === "push" ? "Push…" : rebasePushState ? "Push" : ahead > 0 && upstream ? `Push ${ahead}` : "Push";
  return {
    fetch: { label: running === "fetch" ? "Fetch…" : "Fetch", title: "Actualiza las referencias del remoto.", disabled },
    pull: { label: running === "pull" ? "Pull…" : behind > 0 ? `Pull ${behind}` : "Pull", title: pullTitle(behind), disabled },
    push: { label: pushLabel, title: pushTitle(ahead, upstream, rebasePushState, branchName), disabled },
  };
}
