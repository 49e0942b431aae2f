// How the commit graph is drawn, kept as one JSON object in local storage.

import { useCallback, useState } from "react";

export const GRAPH_PREFERENCES_KEY = "tarnwick.commit-graph-preferences.v1";

export interface CommitGraphPreferences {
  colorMode: "branch" | "lane";
  lineStyle: "curved" | "straight";
  density: "compact" | "comfortable" | "spacious";
}

export const defaultGraphPreferences: CommitGraphPreferences = {
  colorMode: "branch",
  lineStyle: "curved",
  density: "comfortable",
};

export function parseGraphPreferences(text: string | null): CommitGraphPreferences {
  if (text === null) return { ...defaultGraphPreferences };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { ...defaultGraphPreferences };
  }
  const stored = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  return {
    colorMode: stored.colorMode === "lane" ? "lane" : "branch",
    lineStyle: stored.lineStyle === "straight" ? "straight" : "curved",
    density: stored.density === "compact" || stored.density === "spacious" ? stored.density : "comfortable",
  };
}

function read(): CommitGraphPreferences {
  try {
    return parseGraphPreferences(globalThis.localStorage?.getItem(GRAPH_PREFERENCES_KEY) ?? null);
  } catch {
    return { ...defaultGraphPreferences };
  }
}

function write(preferences: CommitGraphPreferences): void {
  try {
    globalThis.localStorage?.setItem(GRAPH_PREFERENCES_KEY, JSON.stringify(preferences));
  } catch {
    // The value holds for this page's life.
  }
}

export function useGraphPreferences() {
  const [preferences, setPreferences] = useState<CommitGraphPreferences>(() => {
    const initial = read();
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
