// What the background fetch remembers between ticks, in memory only: the last error, the time
// of the last success and the last error already shown, so one failure repeated on every tick
// shows a single toast.

export interface AutoFetchResults {
  /** The last background fetch's error; null (or empty) when it did not fail. */
  error: string | null;
  /** When the last background fetch succeeded (ms since the epoch); null before the first. */
  lastSuccessAt: number | null;
}

export interface AutoFetchMemory extends AutoFetchResults {
  lastShownError: string | null;
}

export const EMPTY_MEMORY: AutoFetchMemory = { error: null, lastSuccessAt: null, lastShownError: null };

export const AUTO_FETCH_FAILED_TITLE = "No se pudo completar Fetch automático";
export const REMOTE_CHANGES_TITLE = "Cambios remotos disponibles";

export function afterSuccess(now: number): AutoFetchMemory {
  return { error: null, lastSuccessAt: now, lastShownError: null };
}

/**
 * The memory after a failure, and whether its message is new and must be shown; `shown` is what
 * the user reads for it (the message itself unless told otherwise).
 */
export function afterFailure(
  memory: AutoFetchMemory,
  message: string,
  shown: string = message,
): { memory: AutoFetchMemory; show: boolean } {
  const show = message !== memory.lastShownError;
  return { memory: { ...memory, error: shown, lastShownError: show ? message : memory.lastShownError }, show };
}

/** The note about new remote commits, when the fetch brought more than were known before. */
export function newCommitsNote(upstream: string | null, behindBefore: number, behindAfter: number): string | null {
  if (upstream === null || behindAfter <= 0 || behindAfter <= behindBefore) return null;
  return behindAfter === 1 ? `${upstream} tiene 1 commit nuevo.` : `${upstream} tiene ${behindAfter} commits nuevos.`;
}

/** Two-digit local hour and minute. */
export function clockTime(at: number): string {
  const date = new Date(at);
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}
