// The commits being saved, per repository, so that views other than the
// commit box (the history keeps its browser on screen meanwhile) can know.

import { createKeyedStore } from "./keyedStore";

const saving = createKeyedStore(false);

export function setCommitInProgress(root: string, inProgress: boolean) {
  saving.set(root, inProgress);
}

export function isCommitInProgress(root: string): boolean {
  return saving.get(root);
}

/** Whether a commit is being saved for the repository (from the start of the save until the history was read again). */
export function useCommitInProgress(root: string): boolean {
  return saving.useValue(root) && root !== "";
}

// A commit attempt that pushes afterwards: the synchronisation bar shows a push as
// running from its progress until the attempt ends.
const pushing = createKeyedStore(false);

export function setCommitPushRunning(root: string, running: boolean) {
  pushing.set(root, running);
}

/** Whether a commit attempt with push after commit runs for the repository. */
export function useCommitPushRunning(root: string): boolean {
  return pushing.useValue(root) && root !== "";
}
