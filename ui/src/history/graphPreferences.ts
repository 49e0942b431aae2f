// The commit-graph preferences the settings view keeps in local storage; the
// history only reads them.

import type { CommitGraphPreferences } from "./HistoryView";

export const GRAPH_PREFERENCES_KEY = "tarnwick.commit-graph-preferences.v1";

export function readStoredGraphPreferences(storage: Storage | undefined = globalThis.localStorage): CommitGraphPreferences {
  let stored: Record<string, unknown> = {};
  try {
    const value: unknown = JSON.parse(storage?.getItem(GRAPH_PREFERENCES_KEY) ?? "null");
    if (typeof value === "object" && value !== null) stored = value as Record<string, unknown>;
  } catch {
    stored = {};
  }
  return {
    colorMode: stored.colorMode === "lane" ? "lane" : "branch",
    lineStyle: stored.lineStyle === "straight" ? "straight" : "curved",
    density: stored.density === "compact" || stored.density === "spacious" ? stored.density : "comfortable",
  };
}
