// Search and filters over the loaded commits.

import type { HistoryEntry } from "../shared/repository";
import { looseCollator } from "../shared/commits";
import { counted } from "../shared/plural";

export interface HistoryFilters {
  author: string;
  fromDate: string;
  toDate: string;
  file: string;
}

export const emptyFilters: HistoryFilters = { author: "", fromDate: "", toDate: "", file: "" };

const lower = (text: string) => text.trim().toLocaleLowerCase();

/** The author's own calendar date of a commit, "YYYY-MM-DD", or null. */
export function entryDate(authoredAt: string): string | null {
  const head = authoredAt.slice(0, 10);
  return /^\d{4}-\d{2}-\d{2}$/.test(head) ? head : null;
}

export function filterHistory(history: readonly HistoryEntry[], search: string, filters: HistoryFilters): HistoryEntry[] {
  const query = lower(search);
  const author = lower(filters.author);
  const file = lower(filters.file);
  const from = filters.fromDate.trim();
  const to = filters.toDate.trim();
  if (!query && !author && !file && !from && !to) return history as HistoryEntry[];
  return history.filter((entry) => {
    if (query) {
      const fields = [entry.subject, entry.hash, entry.shortHash, entry.authorName, entry.authorEmail, ...entry.refs];
      if (!fields.some((field) => field.toLocaleLowerCase().includes(query))) return false;
    }
    if (author && !entry.authorName.toLocaleLowerCase().includes(author) && !entry.authorEmail.toLocaleLowerCase().includes(author)) {
      return false;
    }
    if (from || to) {
      const date = entryDate(entry.authoredAt);
      if (date === null) return false;
      if (from && date < from) return false;
      if (to && date > to) return false;
    }
    if (file && !entry.changedFiles.some((path) => path.toLocaleLowerCase().includes(file))) return false;
    return true;
  });
}

export function activeFilterCount(filters: HistoryFilters): number {
  return [filters.author, filters.fromDate, filters.toDate, filters.file].filter((value) => value.trim() !== "").length;
}

export function authorOptions(history: readonly HistoryEntry[]): string[] {
  const seen = new Set<string>();
  for (const entry of history) {
    for (const value of [entry.authorName, entry.authorEmail]) if (value.trim() !== "") seen.add(value);
  }
  return [...seen].sort((left, right) => looseCollator.compare(left, right));
}

/** "1 commit de origin/main sin integrar" and its title. */
export function pendingLegend(count: number, upstream: string): { text: string; title: string } {
  return count === 1
    ? { text: `1 commit de ${upstream} sin integrar`, title: `1 commit remoto pendiente de integrar desde ${upstream}.` }
    : { text: `${count} commits de ${upstream} sin integrar`, title: `${count} commits remotos pendientes de integrar desde ${upstream}.` };
}

/** The backend reads at most this many commits (`kHistoryLimit`), newest first. */
export const HISTORY_LIMIT = 500;

/** The history's counter: the shown commits of those loaded, which at the limit are only the newest. */
export function historyCountText(shown: number, loaded: number): string {
  return loaded >= HISTORY_LIMIT ? `${shown} de los ${loaded} commits más recientes` : `${shown} de ${counted(loaded, "commit", "commits")}`;
}
