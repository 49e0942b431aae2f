// A quiet fetch of the open repository for the background timer: no progress card or toast
// while it runs; afterwards the lists a fetch changes are read again, new remote commits are
// announced, and a failure is shown once per distinct message.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage, presentFailure } from "../shared/backend";
import type { ShowMessage } from "../shared/notify";
import {
  afterFailure,
  afterSuccess,
  AUTO_FETCH_FAILED_TITLE,
  EMPTY_MEMORY,
  newCommitsNote,
  REMOTE_CHANGES_TITLE,
  type AutoFetchMemory,
  type AutoFetchResults,
} from "./autoFetchResults";

export interface QuietFetchTarget {
  root: string;
  /** The behind count of the current branch. */
  behind: number;
  /** The current branch's upstream, if any. */
  upstream: string | null;
}

export interface QuietFetchDeps {
  /** The open repository now, or null. */
  target: () => QuietFetchTarget | null;
  /** Another synchronisation, a commit or a merge or rebase action runs now. */
  blocked: () => boolean;
  fetch: (root: string) => Promise<void>;
  /** Reads the repository again after the fetch; answers the new behind count. */
  reload: (root: string) => Promise<{ behind: number }>;
  showMessage: ShowMessage;
  /** The interval chosen; changing it clears the error shown. */
  intervalMinutes: number;
  now?: () => number;
}

export function useQuietFetch(deps: QuietFetchDeps) {
  const [results, setResults] = useState<AutoFetchResults>({ error: null, lastSuccessAt: null });
  const [running, setRunning] = useState(false);
  const memory = useRef<AutoFetchMemory>(EMPTY_MEMORY);
  const busy = useRef(false);
  const latest = useRef(deps);
  useEffect(() => {
    latest.current = deps;
  });

  const remember = useCallback((next: AutoFetchMemory) => {
    memory.current = next;
    setResults({ error: next.error, lastSuccessAt: next.lastSuccessAt });
  }, []);

  const { intervalMinutes } = deps;
  useEffect(() => {
    if (memory.current.error !== null) remember({ ...memory.current, error: null });
  }, [intervalMinutes, remember]);

  const run = useCallback(async () => {
    const d = latest.current;
    const target = d.target();
    if (target === null || busy.current || d.blocked()) return;
    busy.current = true;
    setRunning(true);
    try {
      try {
        await d.fetch(target.root);
      } catch (error) {
        // A failure of a known kind reads as its sentence; Git's text stays behind "Ver detalles".
        const message = errorMessage(error);
        const shown = presentFailure(error);
        const { memory: next, show } = afterFailure(memory.current, message, shown.text);
        remember(next);
        const told = shown.detail;
        const details = told === undefined ? undefined : { label: "Ver detalles", ariaLabel: "Ver detalles del Fetch automático", run: () => d.showMessage("Detalles de Fetch", "info", told) };
        if (show) d.showMessage(AUTO_FETCH_FAILED_TITLE, "error", shown.text, details, { record: false });
        return;
      }
      remember(afterSuccess((d.now ?? Date.now)()));
      // The fetch succeeded; a reading that fails is the session's to report.
      const after = await d.reload(target.root).catch(() => null);
      const note = after ? newCommitsNote(target.upstream, target.behind, after.behind) : null;
      if (note !== null) d.showMessage(REMOTE_CHANGES_TITLE, "success", note, undefined, { record: false });
    } finally {
      busy.current = false;
      setRunning(false);
    }
  }, [remember]);

  return { results, running, run };
}
