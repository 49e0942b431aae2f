// The live refresh of the active repository as a hook: watches `root` while it is the
// active repository and answers the watch status for the status bar.

import { useEffect, useRef, useState } from "react";
import { localDataClient } from "../shared/backend/clients";
import { listen, unlisten } from "../shared/bridge";
import { watchRepository, type LiveRefreshDeps, type WatchStatus } from "./liveRefresh";

export const REPOSITORY_CHANGED_EVENT = "repository-changed";

function subscribeToChanges(handler: (payload: unknown) => void): Promise<() => void> {
  return listen(REPOSITORY_CHANGED_EVENT, handler).then((id) => () => {
    unlisten(REPOSITORY_CHANGED_EVENT, id).catch(() => undefined);
  });
}

export function useRepositoryWatcher(
  root: string | null,
  reload: (root: string) => Promise<unknown>,
): WatchStatus {
  const [status, setStatus] = useState<WatchStatus>("idle");
  const reloadRef = useRef(reload);
  reloadRef.current = reload;

  useEffect(() => {
    setStatus("idle");
    if (root === null) return undefined;
    const deps: LiveRefreshDeps = {
      subscribe: subscribeToChanges,
      startWatcher: (path) => localDataClient.startWatcher(path),
      stopWatcher: (path) => localDataClient.stopWatcher(path),
      reload: (path) => reloadRef.current(path),
      onStatus: setStatus,
    };
    return watchRepository(root, deps);
  }, [root]);

  return status;
}
