// Saving the workspace state from the page: one save 250 ms after the last change, each
// carrying a sequence number so the backend never lets an older save overwrite a newer
// one, and the pending save sent at once when the page goes away or its window closes.

import type { WorkspaceState } from "../shared/backend";

export const SAVE_DELAY_MS = 250;
/** The key of the state object that carries the save's sequence number. */
export const SAVE_SEQUENCE_KEY = "saveSequence";
/**
 * The event the shell sends the page when its window is asked to close. Its detail's
 * `waitUntil(promise)` holds the close until the promise settles (or the shell's own bound).
 */
export const BEFORE_CLOSE_EVENT = "tarnwick:before-close";

export interface BeforeCloseDetail {
  waitUntil(work: Promise<unknown>): void;
}

export interface WorkspaceSaver {
  /** Replaces the pending state and restarts the 250 ms wait. */
  schedule(state: WorkspaceState): void;
  /** Sends the pending state now, if any; settles once every save sent so far has answered. */
  flush(): Promise<void>;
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
  const inFlight = new Set<Promise<unknown>>();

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
    const sent = save(state).catch(() => undefined);
    inFlight.add(sent);
    void sent.finally(() => inFlight.delete(sent));
  };

  const flush = async () => {
    send();
    await Promise.all([...inFlight]);
  };

  return {
    schedule(state) {
      pending = state;
      cancelTimer();
      timer = setTimeout(send, delayMs);
    },
    flush,
    dispose() {
      cancelTimer();
      pending = null;
    },
  };
}

/**
 * Sends the pending save when the page is hidden for good or unloaded, and when its window is
 * asked to close, holding the close until the saves have answered.
 */
export function flushOnPageHide(saver: WorkspaceSaver, target: Window = window): () => void {
  const onHide = () => void saver.flush();
  const onClose = (event: Event) => {
    const detail = (event as CustomEvent<BeforeCloseDetail | undefined>).detail;
    const flushed = saver.flush();
    detail?.waitUntil(flushed);
  };
  target.addEventListener("pagehide", onHide);
  target.addEventListener(BEFORE_CLOSE_EVENT, onClose);
  return () => {
    target.removeEventListener("pagehide", onHide);
    target.removeEventListener(BEFORE_CLOSE_EVENT, onClose);
  };
}
