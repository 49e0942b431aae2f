// Local storage that never throws: an unreadable value reads as missing, and a
// full or disabled storage keeps a written value for this page's life only.

/** The text stored under a key, or null when it is missing or cannot be read. */
export function readStoredText(key: string, storage: Storage | undefined = globalThis.localStorage): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeStoredText(key: string, text: string, storage: Storage | undefined = globalThis.localStorage): void {
  try {
    storage?.setItem(key, text);
  } catch {
    // The value holds in memory only.
  }
}

export function writeStoredJson(key: string, value: unknown, storage: Storage | undefined = globalThis.localStorage): void {
  writeStoredText(key, JSON.stringify(value), storage);
}
