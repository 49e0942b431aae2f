// A value per repository that components read with a hook and that changes
// from anywhere, e.g. outside the component that started the change.

import { useSyncExternalStore } from "react";

export interface KeyedStore<T> {
  get: (key: string) => T;
  /** Stores the value (the fallback forgets the key) and tells the readers. */
  set: (key: string, value: T) => void;
  useValue: (key: string) => T;
}

/** A store answering `fallback` for every key not set. */
export function createKeyedStore<T>(fallback: T): KeyedStore<T> {
  const values = new Map<string, T>();
  const listeners = new Set<() => void>();
  const subscribe = (listener: () => void) => {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  };
  const get = (key: string) => (values.has(key) ? (values.get(key) as T) : fallback);
  return {
    get,
    set(key, value) {
      if (Object.is(get(key), value)) return;
      if (Object.is(value, fallback)) values.delete(key);
      else values.set(key, value);
      for (const listener of listeners) listener();
    },
    useValue: (key) => useSyncExternalStore(subscribe, () => get(key)),
  };
}
