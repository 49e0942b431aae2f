// The background fetch's timer as a hook. Whenever a condition, the interval, the active
// repository or the current branch's upstream changes, the timer is dropped and, when the
// conditions still hold, started again, so the full interval counts from that moment.

import { useEffect, useRef } from "react";
import { autoFetchAllowed, startAutoFetchTimer, type AutoFetchConditions } from "./autoFetchTimer";

export interface AutoFetchTarget {
  root: string | null;
  /** The current branch's upstream, if any. */
  upstream: string | null;
}

/**
 * Runs `runQuietFetch` on every visible tick while the conditions hold. The fetch itself is
 * handed in (the synchronisation's quiet fetch), so it keeps its own running state and reports.
 */
export function useAutoFetchTimer(conditions: AutoFetchConditions, target: AutoFetchTarget, runQuietFetch: () => unknown): boolean {
  const allowed = autoFetchAllowed(conditions);
  const minutes = conditions.intervalMinutes;
  const run = useRef(runQuietFetch);
  useEffect(() => {
    run.current = runQuietFetch;
  });
  const { root, upstream } = target;

  useEffect(() => {
    if (!allowed) return undefined;
    return startAutoFetchTimer(minutes, () => void run.current());
    // The repository and its upstream restart the timer although the tick does not read them.
  }, [allowed, minutes, root, upstream]);

  return allowed;
}
