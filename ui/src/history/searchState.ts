// The search text, the filters and whether the filter panel is open. They belong to the
// repository that is open: kept while the user moves between views, started afresh
// when another repository is loaded.

import { useCallback, useMemo, useState, type SetStateAction } from "react";
import { emptyFilters, type HistoryFilters } from "./filters";

export interface HistorySearch {
  search: string;
  filters: HistoryFilters;
  filtersOpen: boolean;
  setSearch: (search: SetStateAction<string>) => void;
  setFilters: (filters: SetStateAction<HistoryFilters>) => void;
  setFiltersOpen: (open: SetStateAction<boolean>) => void;
}

interface Stored {
  repository: string | null;
  search: string;
  filters: HistoryFilters;
  filtersOpen: boolean;
}

const fresh = (repository: string | null): Stored => ({ repository, search: "", filters: emptyFilters, filtersOpen: false });

function apply<T>(update: SetStateAction<T>, current: T): T {
  return typeof update === "function" ? (update as (value: T) => T)(current) : update;
}

/** `repository` names the loaded repository; null while none is loaded or its first load runs. */
export function useHistorySearch(repository: string | null): HistorySearch {
  const [stored, setStored] = useState<Stored>(() => fresh(repository));
  // Another repository (or none, while one loads) starts from the start values; what was kept is dropped.
  const current = stored.repository === repository ? stored : fresh(repository);
  if (stored !== current) setStored(current);

  const change = useCallback(
    <K extends "search" | "filters" | "filtersOpen">(key: K, update: SetStateAction<Stored[K]>) =>
      setStored((previous) => {
        const base = previous.repository === repository ? previous : fresh(repository);
        return { ...base, [key]: apply(update, base[key]) };
      }),
    [repository],
  );
  const setSearch = useCallback((update: SetStateAction<string>) => change("search", update), [change]);
  const setFilters = useCallback((update: SetStateAction<HistoryFilters>) => change("filters", update), [change]);
  const setFiltersOpen = useCallback((update: SetStateAction<boolean>) => change("filtersOpen", update), [change]);

  return useMemo(
    () => ({ search: current.search, filters: current.filters, filtersOpen: current.filtersOpen, setSearch, setFilters, setFiltersOpen }),
    [current.search, current.filters, current.filtersOpen, setSearch, setFilters, setFiltersOpen],
  );
}
