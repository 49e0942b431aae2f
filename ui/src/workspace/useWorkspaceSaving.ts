// Saves the workspace state whenever it changes while saving is ready.

import { useEffect, useRef } from "react";
import { BackendGateway, errorMessage, type WorkspaceState } from "../shared/backend";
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
      BackendGateway.saveWorkspaceState(next).then(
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
      created.flush();
      saver.current = null;
    };
  }, []);

  const key = state === null ? null : JSON.stringify(state);
  useEffect(() => {
    if (ready && state !== null) saver.current?.schedule(state);
    // The serialised state stands for the state: a new object with the same content saves nothing.
  }, [ready, key]);
}
