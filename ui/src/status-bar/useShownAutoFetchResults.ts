// The background fetch's results as the status bar and the settings show them. Choosing a new
// interval clears the error shown: it stays hidden until the next background fetch reports.

import { useCallback, useMemo, useState } from "react";
import type { AutoFetchResults } from "./autoFetchResults";

export function useShownAutoFetchResults(results: AutoFetchResults): { shown: AutoFetchResults; clearError: () => void } {
  // The results whose error was cleared; a later report is a new value and shows again.
  const [cleared, setCleared] = useState<AutoFetchResults | null>(null);
  const shown = useMemo(() => (cleared === results && results.error ? { ...results, error: null } : results), [cleared, results]);
  const clearError = useCallback(() => setCleared(results), [results]);
  return { shown, clearError };
}
