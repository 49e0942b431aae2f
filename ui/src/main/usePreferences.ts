import { useCallback, useRef, useState } from "react";
import { defaultFramePreferences, type FramePreferences } from "../frame";

/**
 * The frame's preferences (saved with the workspace), a setter of some of them, and the
 * restore of the saved ones at start. A preference set before the saved ones arrive (the
 * user was quicker than the read) stands: the restore applies the saved values under it.
 */
export function usePreferences() {
  const [prefs, setPrefs] = useState<FramePreferences>(defaultFramePreferences);
  // What was set before the restore; null once the saved preferences are in.
  const setEarly = useRef<Partial<FramePreferences> | null>({});
  const setPreference = useCallback((change: Partial<FramePreferences>) => {
    if (setEarly.current) setEarly.current = { ...setEarly.current, ...change };
    setPrefs((current) => ({ ...current, ...change }));
  }, []);
  const restorePreferences = useCallback((saved: FramePreferences) => {
    const early = setEarly.current ?? {};
    setEarly.current = null;
    setPrefs({ ...saved, ...early });
  }, []);
  return { prefs, setPrefs, setPreference, restorePreferences };
}
