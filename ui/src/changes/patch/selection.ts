// The line selection of the review pane: the chosen lines of one hunk.

export interface LineSelection {
  hunkId: string;
  indexes: ReadonlySet<number>;
}

/**
 * Toggles one line. A line of another hunk starts a new selection; removing
 * the last line leaves no selection.
 */
export function toggleLine(current: LineSelection | null, hunkId: string, index: number): LineSelection | null {
  if (!current || current.hunkId !== hunkId) {
    return { hunkId, indexes: new Set([index]) };
  }
  const indexes = new Set(current.indexes);
  if (indexes.has(index)) indexes.delete(index);
  else indexes.add(index);
  return indexes.size === 0 ? null : { hunkId, indexes };
}

export function selectedIn(selection: LineSelection | null, hunkId: string): ReadonlySet<number> {
  return selection && selection.hunkId === hunkId ? selection.indexes : new Set<number>();
}
