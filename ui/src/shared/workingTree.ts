// Which status entries count as staged, unstaged or conflicted; shared by the
// changes panel and the commit box.

import type { StatusEntry } from "./repository";

export function isConflict(entry: StatusEntry): boolean {
  return entry.kind === "conflict" || entry.indexStatus === "U" || entry.worktreeStatus === "U";
}

function isBlank(status: string): boolean {
  return status === "" || status === " " || status === ".";
}

/** "Preparados": not a conflict, with a change in the index. */
export function isStaged(entry: StatusEntry): boolean {
  return !isConflict(entry) && !isBlank(entry.indexStatus) && entry.indexStatus !== "?";
}

/** "Sin preparar": not a conflict, with a change in the work tree (untracked files included). */
export function isUnstaged(entry: StatusEntry): boolean {
  return entry.kind !== "conflict" && !isBlank(entry.worktreeStatus);
}
