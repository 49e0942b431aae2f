// The commits being saved, per repository, so that views other than the
// commit box (the history keeps its browser on screen meanwhile) can know.

import { useSyncExternalStore } from "react";

const saving = new Set<string>();
const listeners = new Set<() => void>();

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function setCommitInProgress(root: string, inProgress: boolean) {
  if (saving.has(root) === inProgress) return;
  if (inProgress) saving.add(root);
  else saving.delete(root);
  for (const listener of listeners) listener();
}

export function isCommitInProgress(root: string): boolean {
  return saving.has(root);
}

/** Whether a commit is being saved for the repository (from the start of the save until the history was read again). */
export function useCommitInProgress(root: string): boolean {
  return useSyncExternalStore(subscribe, () => root !== "" && saving.has(root));
}
