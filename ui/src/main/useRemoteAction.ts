// Fetch, pull and push of the command bar; their screens belong to the
// synchronisation area, which reports through the same operations.

import { useCallback, useState } from "react";
import type { SessionStore } from "../session";
import { errorMessage } from "../shared/backend";
import { repositoryClient } from "../shared/backend/clients";
import type { ShowMessage, ShowProgress } from "../shared/notify";

export type RemoteAction = "fetch" | "pull" | "push";

const WORDS: Record<RemoteAction, string> = { fetch: "Fetch", pull: "Pull", push: "Push" };

export function useRemoteAction(store: SessionStore, showMessage: ShowMessage, showProgress: ShowProgress) {
  const [running, setRunning] = useState<RemoteAction | null>(null);
  const run = useCallback(
    async (kind: RemoteAction) => {
      const current = store.getState().active;
      if (!current || running) return;
      const word = WORDS[kind];
      setRunning(kind);
      showProgress(`${word} en curso…`, current.name);
      try {
        await repositoryClient.synchronise(current.root, kind);
        showMessage(`${word} completado`, "success", undefined, undefined, { operation: word });
        await store.reload(current.root, { operation: word });
      } catch (error) {
        showMessage(`No se pudo completar ${word}`, "error", errorMessage(error), undefined, { operation: word });
      } finally {
        setRunning(null);
      }
    },
    [store, running, showMessage, showProgress],
  );
  return { running, run };
}
