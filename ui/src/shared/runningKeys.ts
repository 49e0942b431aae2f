// One action-in-progress key per repository, shared by every place that shows an area's rows, so
// a running action disables the buttons of all of them. Each area keeps a store of its own.

import { useSyncExternalStore } from "react";

export interface RunningKeys {
  /** The repository's running action key, or null; re-renders when it changes. */
  useKey: (repoPath: string) => string | null;
  has: (repoPath: string) => boolean;
  /** Sets (or, with null, clears) the repository's running key. */
  set: (repoPath: string, key: string | null) => void;
}

export function createRunningKeys(): RunningKeys {
  const running = new Map<string, string>();
  const listeners = new Set<() => void>();
  const subscribe = (listener: () => void) => {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  };
  return {
    useKey: (repoPath) => useSyncExternalStore(subscribe, () => running.get(repoPath) ?? null),
    has: (repoPath) => running.has(repoPath),
    set: (repoPath, key) => {
      if (key === null) running.delete(repoPath);
      else running.set(repoPath, key);
      for (const listener of listeners) listener();
    },
  };
}
