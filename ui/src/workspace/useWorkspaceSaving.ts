// Saves the workspace state whenever it changes while saving is ready.

import { useEffect, useRef } from "react";
import { errorMessage, type WorkspaceState } from "../shared/backend";
import { localDataClient } from "../shared/backend/clients";
import { createWorkspaceSaver, flushOnPageHide, type WorkspaceSaver } from "./workspaceSaver";

/** Hears how each save ended: the rejection's text, or null for a stored save. */
export type SaveOutcome = (failure: string | null) => void;

/**
 * `state` is the whole state to store (null while none can be built); `ready` is true once
 * the workspace was restored and saving may start.
 */
export function useWorkspaceSaving(state: WorkspaceState | null, ready: boolean, onOutcome?: SaveOutcome): void {
  const saver = useRef<WorkspaceSaver | null>(null);
  const outcome = useRef(onOutcome);
  outcome.current = onOutcome;

  useEffect(() => {
    const created = createWorkspaceSaver((next) =>
      localDataClient.saveWorkspace(next).then(
        (value) => {
          outcome.current?.(null);
          return value;
        },
        (error: unknown) => {
          outcome.current?.(errorMessage(error));
          throw error;
        },
      ),
    );
    saver.current = created;
    const stopListening = flushOnPageHide(created);
    return () => {
      stopListening();
      void created.flush();
      saver.current = null;
    };
  }, []);

  // The serialised state stands for the state: a new object with the same content saves nothing.
  const key = state === null ? null : JSON.stringify(state);
  const latest = useRef(state);
  latest.current = state;
  useEffect(() => {
    if (ready && key !== null && latest.current !== null) saver.current?.schedule(latest.current);
  }, [ready, key]);
}
