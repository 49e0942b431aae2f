import { useCallback, useState } from "react";
import { defaultFramePreferences, type FramePreferences } from "../frame";

/** The frame's preferences (saved with the workspace) and a setter of some of them. */
export function usePreferences() {
  const [prefs, setPrefs] = useState<FramePreferences>(defaultFramePreferences);
  const setPreference = useCallback((change: Partial<FramePreferences>) => {
    setPrefs((current) => ({ ...current, ...change }));
  }, []);
  return { prefs, setPrefs, setPreference };
}
