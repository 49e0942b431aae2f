// How the commit graph is drawn: the settings view edits the preferences the
// history reads from local storage.

import { useCallback, useState } from "react";
import { GRAPH_PREFERENCES_KEY, readStoredGraphPreferences } from "../history/graphPreferences";
import type { CommitGraphPreferences } from "../history/HistoryView";
import { writeStoredJson } from "../shared/storage";

export type { CommitGraphPreferences };

function write(preferences: CommitGraphPreferences): void {
  writeStoredJson(GRAPH_PREFERENCES_KEY, preferences);
}

export function useGraphPreferences() {
  const [preferences, setPreferences] = useState<CommitGraphPreferences>(() => {
    const initial = readStoredGraphPreferences();
    write(initial);
    return initial;
  });
  const update = useCallback((change: Partial<CommitGraphPreferences>) => {
    setPreferences((current) => {
      const next = { ...current, ...change };
      write(next);
      return next;
    });
  }, []);
  return { preferences, update };
}
