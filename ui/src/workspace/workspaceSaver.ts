// Saving the workspace state from the page: one save 250 ms after the last change, each
// carrying a sequence number so the backend never lets an older save overwrite a newer
// one, and the pending save sent at once when the page goes away.

import type { WorkspaceState } from "../shared/backend";

export const SAVE_DELAY_MS = 250;
/** The key of the state object that carries the save's sequence number. */
export const SAVE_SEQUENCE_KEY = "saveSequence";

export interface WorkspaceSaver {
  /** Replaces the pending state and restarts the 250 ms wait. */
  schedule(state: WorkspaceState): void;
  /** Sends the pending state now, if any. */
  flush(): void;
  /** Drops the pending state and the timer. */
  dispose(): void;
}

/**
 * Numbers that only grow, also across page loads: the clock in milliseconds, or one more
 * than the last number when the clock has not moved on.
 */
export function createSequence(clock: () => number = Date.now): () => number {
  let last = 0;
  return () => {
    last = Math.max(Math.floor(clock()), last + 1);
    return last;
  };
}

export function createWorkspaceSaver(
  save: (state: WorkspaceState) => Promise<unknown>,
  nextSequence: () => number = createSequence(),
  delayMs: number = SAVE_DELAY_MS,
): WorkspaceSaver {
  let pending: WorkspaceState | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const cancelTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  const send = () => {
    cancelTimer();
    if (pending === null) return;
    const state = { ...pending, [SAVE_SEQUENCE_KEY]: nextSequence() };
    pending = null;
    // A failed save is not retried: the next change saves again.
    save(state).catch(() => undefined);
  };

  return {
    schedule(state) {
      pending = state;
      cancelTimer();
      timer = setTimeout(send, delayMs);
    },
    flush: send,
    dispose() {
      cancelTimer();
      pending = null;
    },
  };
}

/** Sends the pending save when the page is hidden for good or unloaded. */
export function flushOnPageHide(saver: WorkspaceSaver, target: Window = window): () => void {
  const onHide = () => saver.flush();
  target.addEventListener("pagehide", onHide);
  return () => target.removeEventListener("pagehide", onHide);
}
