// Branch colours: each branch's first-parent chain takes the branch's colour.

import { branchNameOfRef, headArrowName, isRemoteTrackingForm, looseCollator } from "../../shared/commits/refs";
import { PALETTE_SIZE, type GraphEntry } from "./types";

export function nameHash(name: string): number {
  let hash = 0;
  for (let index = 0; index < name.length; index += 1) {
    // (hash × 31 + code) modulo 2³², in integer arithmetic.
    hash = (Math.imul(hash, 31) + name.charCodeAt(index)) >>> 0;
  }
  return hash;
}

export interface BranchColoring {
  /** The colour of each history entry by position, −1 for none. */
  byIndex: Int16Array;
  /**
   * The commits that some entry names as a parent other than as the entry right below it, and
   * first parents outside the loaded history: −1 − colour once coloured, UNCOLORED, or the
   * best colour of the branches that reached a first parent outside the history (NONE: none
   * did). With `byIndex`, this answers the colour of every parent without a map of the whole
   * history.
   */
  named: Map<string, number>;
  /** Colours that some commit (or outside first parent) actually received. */
  used: Set<number>;
}

const NONE = 0x7fffffff;
const UNCOLORED = -1000;

function namedColor(value: number | undefined): number {
  if (value === undefined || value === NONE || value === UNCOLORED) return -1;
  return value < 0 ? -1 - value : value;
}

/** The branch colour of `hash`, −1 for none; `likely` is where it probably sits in the history. */
export function branchColorOf(history: readonly GraphEntry[], coloring: BranchColoring, hash: string, likely: number): number {
  if (likely >= 0 && likely < history.length && history[likely].hash === hash) return coloring.byIndex[likely];
  return namedColor(coloring.named.get(hash));
}

/**
 * The first `count` of `names` in the order of `compare`, exactly as a stable sort of the whole
 * list would put them: one comparison against the last one kept settles most names.
 */
export function firstInOrder<T>(names: Iterable<T>, count: number, compare: (left: T, right: T) => number): T[] {
  const kept: T[] = [];
  if (count <= 0) return kept;
  for (const name of names) {
    if (kept.length === count && compare(name, kept[count - 1]) >= 0) continue;
    // After every kept name that does not come later, as a stable sort keeps equal names.
    let low = 0;
    let high = kept.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (compare(name, kept[middle]) < 0) high = middle;
      else low = middle + 1;
    }
    kept.splice(low, 0, name);
    if (kept.length > count) kept.pop();
  }
  return kept;
}

// The colour of every branch: main (or master) 0, develop 1, then the palette's free colours to
// the current branch and the first names in alphabetical order; the rest share colours 2 to 6
// by a hash of their name.
function colorsOfBranches(names: Iterable<string>, currentBranch: string): Map<string, number> {
  const colorOfName = new Map<string, number>();
  const all = [...names];
  const present = new Set(all);
  if (present.has("main")) colorOfName.set("main", 0);
  else if (present.has("master")) colorOfName.set("master", 0);
  if (present.has("develop")) colorOfName.set("develop", 1);
  const taken = new Set(colorOfName.values());
  const free: number[] = [];
  for (let color = 0; color < PALETTE_SIZE; color += 1) if (!taken.has(color)) free.push(color);

  const rest = all.filter((name) => !colorOfName.has(name));
  const first = firstInOrder(rest, free.length, (left, right) => {
    if (left === currentBranch) return right === currentBranch ? 0 : -1;
    if (right === currentBranch) return 1;
    return looseCollator.compare(left, right);
  });
  first.forEach((name, order) => colorOfName.set(name, free[order]));
  for (const name of rest) if (!colorOfName.has(name)) colorOfName.set(name, 2 + (nameHash(name) % 5));
  return colorOfName;
}

// A commit takes the colour of the first branch, in colour order, whose first-parent chain
// reaches it: the lowest colour among the branches whose tip it is and among its first-parent
// children's. Children come before their parents, so one pass in history order settles every
// commit; a first parent that is not the next entry is reached through a map of such parents.
export function branchColoring(history: readonly GraphEntry[], currentBranch: string, remoteNames: readonly string[]): BranchColoring {
  const size = history.length;
  const tips = new Map<string, { index: number; priority: number }>();
  for (let index = 0; index < size; index += 1) {
    const refs = history[index].refs;
    for (let at = 0; at < refs.length; at += 1) {
      const reference = refs[at];
      const name = branchNameOfRef(reference, remoteNames);
      if (name === null) continue;
      const known = tips.get(name);
      // The best priority is taken already: nothing to work out.
      if (known && known.priority === 0) continue;
      const priority =
        name === currentBranch || headArrowName(reference) !== null ? 0 : isRemoteTrackingForm(reference, remoteNames) ? 2 : 1;
      if (!known || priority < known.priority) tips.set(name, { index, priority });
    }
  }

  // Each entry starts with the lowest colour of the branches whose tip it is.
  const best = new Int32Array(size).fill(NONE);
  for (const [name, color] of colorsOfBranches(tips.keys(), currentBranch)) {
    const { index } = tips.get(name) as { index: number };
    if (color < best[index]) best[index] = color;
  }

  // Parents named other than as the next entry, with the lowest colour that reached them so far.
  const named = new Map<string, number>();
  for (let index = 0; index < size; index += 1) {
    const parents = history[index].parents;
    const next = index + 1 < size ? history[index + 1].hash : undefined;
    for (let position = 0; position < parents.length; position += 1) {
      if (parents[position] !== next) named.set(parents[position], NONE);
    }
  }

  const byIndex = new Int16Array(size).fill(-1);
  let won = 0; // one bit per colour number
  for (let index = 0; index < size; index += 1) {
    const entry = history[index];
    let color = best[index];
    const claim = named.size > 0 ? named.get(entry.hash) : undefined;
    if (claim !== undefined && claim >= 0 && claim < color) color = claim;
    if (color === NONE) {
      if (claim !== undefined) named.set(entry.hash, UNCOLORED);
      continue;
    }
    byIndex[index] = color;
    won |= 1 << color;
    if (claim !== undefined) named.set(entry.hash, -1 - color);
    const parent = entry.parents[0];
    if (parent === undefined) continue;
    if (index + 1 < size && history[index + 1].hash === parent) {
      if (color < best[index + 1]) best[index + 1] = color;
    } else {
      const known = named.get(parent) as number;
      if (known >= 0 && color < known) named.set(parent, color);
    }
  }
  const used = new Set<number>();
  for (let color = 0; color < PALETTE_SIZE; color += 1) if (won & (1 << color)) used.add(color);
  return { byIndex, named, used };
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
  for (const [hash, value] of coloring.named) {
    const color = namedColor(value);
    if (color >= 0 && !colors.has(hash)) colors.set(hash, color);
  }
  return colors;
}
