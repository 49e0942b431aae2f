// Keeps the active repository current: the backend watcher's "repository-changed" events
// lead to a refresh 180 ms after the last one, with a 900 ms pause after each refresh, and
// polling every 3,000 ms takes over whenever watching is not possible.

export type WatchStatus = "idle" | "watching" | "refreshing" | "fallback";

export const EVENT_DEBOUNCE_MS = 180;
export const REFRESH_PAUSE_MS = 900;
export const POLL_INTERVAL_MS = 3000;

export interface LiveRefreshDeps {
  /** Subscribes to "repository-changed"; resolves with the way to unsubscribe. */
  subscribe(handler: (payload: unknown) => void): Promise<() => void>;
  startWatcher(root: string): Promise<unknown>;
  stopWatcher(root: string): Promise<unknown>;
  /** Reloads the repository; a rejection switches to polling. */
  reload(root: string): Promise<unknown>;
  onStatus(status: WatchStatus): void;
}

/** Starts watching `root`; the returned function ends it. */
export function watchRepository(root: string, deps: LiveRefreshDeps): () => void {
  let ended = false;
  let refreshing = false;
  let quietUntil = 0;
  // An event that arrived while a refresh ran or during the pause after it.
  let missed = false;
  let unsubscribe: (() => void) | null = null;
  let debounce: ReturnType<typeof setTimeout> | null = null;
  let pauseEnd: ReturnType<typeof setTimeout> | null = null;
  let polling: ReturnType<typeof setInterval> | null = null;

  const startPolling = () => {
    if (ended || polling !== null) return;
    deps.onStatus("fallback");
    polling = setInterval(refresh, POLL_INTERVAL_MS);
  };

  function refresh() {
    if (ended || refreshing || Date.now() < quietUntil) return;
    refreshing = true;
    missed = false;
    deps.onStatus("refreshing");
    deps
      .reload(root)
      .catch(() => startPolling())
      .finally(() => {
        refreshing = false;
        if (ended) return;
        quietUntil = Date.now() + REFRESH_PAUSE_MS;
        deps.onStatus(polling !== null ? "fallback" : "watching");
        pauseEnd = setTimeout(() => {
          pauseEnd = null;
          // Changes made during the refresh or the pause are caught up once.
          if (missed) refresh();
        }, REFRESH_PAUSE_MS);
      });
  }

  const onEvent = (payload: unknown) => {
    if (ended || payload !== root) return;
    if (refreshing || Date.now() < quietUntil) {
      missed = true;
      return;
    }
    if (debounce !== null) clearTimeout(debounce);
    debounce = setTimeout(() => {
      debounce = null;
      refresh();
    }, EVENT_DEBOUNCE_MS);
  };

  deps.subscribe(onEvent).then(
    (undo) => {
      if (ended) undo();
      else unsubscribe = undo;
    },
    () => startPolling(),
  );
  deps.startWatcher(root).then(
    () => {
      if (ended) {
        deps.stopWatcher(root).catch(() => undefined);
      } else if (polling === null && !refreshing) {
        deps.onStatus("watching");
      }
    },
    () => startPolling(),
  );

  return () => {
    if (ended) return;
    ended = true;
    for (const timer of [debounce, pauseEnd]) if (timer !== null) clearTimeout(timer);
    if (polling !== null) clearInterval(polling);
    unsubscribe?.();
    deps.stopWatcher(root).catch(() => undefined);
  };
}
