/** Where the page remembers that the introduction was seen. */
export const INTRODUCTION_KEY = "tarnwick.quick-start.v1";
const SEEN = "seen";

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** Whether the introduction was seen; an unreadable storage counts as not seen. */
export function introductionSeen(): boolean {
  try {
    return storage()?.getItem(INTRODUCTION_KEY) === SEEN;
  } catch {
    return false;
  }
}

/** Remembers that the introduction was seen; a storage that refuses is ignored. */
export function markIntroductionSeen(): void {
  try {
    storage()?.setItem(INTRODUCTION_KEY, SEEN);
  } catch {
    // Shown again at the next start.
  }
}

/** Whether the product was used before on this profile: any of its stored keys besides this one. */
export function usedBefore(): boolean {
  try {
    const store = storage();
    if (!store) return false;
    for (let index = 0; index < store.length; index += 1) {
      const key = store.key(index);
      if (key && key !== INTRODUCTION_KEY && (key.startsWith("mosslantern.") || key.startsWith("tarnwick."))) return true;
    }
    return false;
  } catch {
    return false;
  }
}
