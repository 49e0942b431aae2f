// Branch colours: each branch's first-parent chain takes the branch's colour.

import { branchNameOfRef, headArrowName, isRemoteTrackingForm, looseCollator, plainCollator } from "../../shared/commits/refs";
import { PALETTE_SIZE, type GraphEntry } from "./types";

function nameHash(name: string): number {
  let hash = 0;
  for (let index = 0; index < name.length; index += 1) {
    hash = (hash * 31 + name.charCodeAt(index)) % 4294967296;
  }
  return hash;
}

export interface Positions {
  byHash: Map<string, number>;
  /** No hash appears twice, so an entry's own position is its first one. */
  unique: boolean;
}

// Written backwards so that the first occurrence of a hash wins with one map
// operation per entry.
export function positionsByHash(history: readonly GraphEntry[]): Positions {
  const byHash = new Map<string, number>();
  for (let index = history.length - 1; index >= 0; index -= 1) byHash.set(history[index].hash, index);
  return { byHash, unique: byHash.size === history.length };
}

// A parent is most often the very next entry: check that before the map.
export function positionOf(history: readonly GraphEntry[], positions: Positions, hash: string, likely: number): number | undefined {
  if (positions.unique && likely < history.length && history[likely].hash === hash) return likely;
  return positions.byHash.get(hash);
}

export interface BranchColoring {
  /** The colour of each history entry by position, −1 for none. */
  byIndex: Int16Array;
  /** Colours of first parents outside the loaded history. */
  outside: Map<string, number>;
  positions: Positions;
  /** Colours that some commit (or outside first parent) actually received. */
  used: Set<number>;
}

// Works on positions rather than hashes: one map from hash to position, then
// plain arrays, since this runs over the whole history on every change.
export function branchColoring(history: readonly GraphEntry[], currentBranch: string, remoteNames: readonly string[]): BranchColoring {
  const tips = new Map<string, { index: number; priority: number }>();
  for (let index = 0; index < history.length; index += 1) {
    for (const reference of history[index].refs) {
      const name = branchNameOfRef(reference, remoteNames);
      if (name === null) continue;
      const priority =
        headArrowName(reference) !== null || name === currentBranch ? 0 : isRemoteTrackingForm(reference, remoteNames) ? 2 : 1;
      const known = tips.get(name);
      if (!known || priority < known.priority) tips.set(name, { index, priority });
    }
  }

  const colorOfName = new Map<string, number>();
  const taken = new Set<number>();
  if (tips.has("main")) colorOfName.set("main", 0);
  else if (tips.has("master")) colorOfName.set("master", 0);
  if (tips.has("develop")) colorOfName.set("develop", 1);
  for (const color of colorOfName.values()) taken.add(color);

  const rest = [...tips.keys()]
    .filter((name) => !colorOfName.has(name))
    .sort((left, right) => {
      if (left === currentBranch) return right === currentBranch ? 0 : -1;
      if (right === currentBranch) return 1;
      return looseCollator.compare(left, right);
    });
  let counter = 0;
  for (const name of rest) {
    while (counter < PALETTE_SIZE && taken.has(counter)) counter += 1;
    const color = counter < PALETTE_SIZE ? counter : 2 + (nameHash(name) % 5);
    colorOfName.set(name, color);
    taken.add(color);
    counter += 1;
  }

  const positions = positionsByHash(history);
  const byIndex = new Int16Array(history.length).fill(-1);
  const outside = new Map<string, number>();
  // A name whose tip an earlier name already coloured gives its colour to no
  // commit; only colours that reached a commit count as in use.
  const used = new Set<number>();
  const ordered = [...colorOfName.entries()].sort(
    ([leftName, leftColor], [rightName, rightColor]) => leftColor - rightColor || plainCollator.compare(leftName, rightName),
  );
  for (const [name, color] of ordered) {
    let index = (tips.get(name) as { index: number }).index;
    if (byIndex[index] < 0) used.add(color);
    while (byIndex[index] < 0) {
      byIndex[index] = color;
      const parent = history[index].parents[0];
      if (parent === undefined) break;
      const next = positionOf(history, positions, parent, index + 1);
      if (next === undefined) {
        if (!outside.has(parent)) outside.set(parent, color);
        break;
      }
      index = next;
    }
  }
  return { byIndex, outside, positions, used };
}

/** Colour number of every commit reached by a branch's first-parent chain. */
export function computeBranchColors(
  history: readonly GraphEntry[],
  currentBranch: string,
  remoteNames: readonly string[],
): Map<string, number> {
  const coloring = branchColoring(history, currentBranch, remoteNames);
  const colors = new Map<string, number>();
  coloring.byIndex.forEach((color, index) => {
    if (color >= 0) colors.set(history[index].hash, color);
  });
  for (const [hash, color] of coloring.outside) if (!colors.has(hash)) colors.set(hash, color);
  return colors;
}

// Every lane has the same fields in the same order (absent ones undefined),
// so that the engine sees one object shape in the per-row loops.
