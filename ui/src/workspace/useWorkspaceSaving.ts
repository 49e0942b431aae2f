// Saves the workspace state whenever it changes while saving is ready.

import { useEffect, useRef } from "react";
import { BackendGateway, type WorkspaceState } from "../shared/backend";
import { createWorkspaceSaver, flushOnPageHide, type WorkspaceSaver } from "./workspaceSaver";

/**
 * `state` is the whole state to store (null while none can be built); `ready` is true once
 * the workspace was restored and saving may start.
 */
export function useWorkspaceSaving(state: WorkspaceState | null, ready: boolean): void {
  const saver = useRef<WorkspaceSaver | null>(null);

  useEffect(() => {
    const created = createWorkspaceSaver((next) => BackendGateway.saveWorkspaceState(next));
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
