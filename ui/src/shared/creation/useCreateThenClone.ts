// A creation at the provider, optionally followed by a clone of what it created: the
// running flags, the created item, the warning of its initial commit and the clone's retry.

import { useState } from "react";
import { failureText } from "./failureText";
import { useCreatedClone, type CloneAction } from "./useCreatedClone";

export interface Creation<T> {
  created: T;
  /** The initial commit failed although the repository exists. */
  initializationWarning: string | null;
}

export interface CreateThenCloneHost<T> {
  onClone: CloneAction;
  onBusyChange(busy: boolean): void;
  /** Where the created item clones from and the name its local copy takes. */
  cloneSource(created: T): { url: string; name: string };
  /** A folder chosen in the picker becomes the destination. */
  onFolder(folder: string): void;
}

export function useCreateThenClone<T>(host: CreateThenCloneHost<T>) {
  const [creating, setCreating] = useState(false);
  const [created, setCreated] = useState<T | null>(null);
  const [warning, setWarning] = useState("");
  const { cloning, browsing, cloneError, setCloneError, clone, browse } = useCreatedClone(host.onClone, host.onFolder);

  const cloneCreated = (item: T, destination: string) => {
    const source = host.cloneSource(item);
    return clone(source.url, source.name, destination);
  };

  /** Creates; on success clones when asked to, on failure hands the failure's text to `onFailure`. */
  const create = async (request: () => Promise<Creation<T>>, openAfter: boolean, destination: string, onFailure: (text: string) => void) => {
    setWarning("");
    setCreating(true);
    host.onBusyChange(true);
    try {
      const result = await request();
      setCreated(result.created);
      setWarning(result.initializationWarning ?? "");
      if (openAfter) await cloneCreated(result.created, destination);
    } catch (failure) {
      onFailure(failureText(failure));
    } finally {
      setCreating(false);
      host.onBusyChange(false);
    }
  };

  /** Another clone of the created item, unless something else runs or no folder is given. */
  const retryClone = (destination: string, busy: boolean) => {
    if (created === null || destination.trim() === "" || busy || browsing) return;
    void cloneCreated(created, destination);
  };

  return { creating, created, warning, cloning, browsing, cloneError, setCloneError, create, retryClone, browse };
}
