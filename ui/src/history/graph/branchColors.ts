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

export interface BranchColoring {
  /** The colour of each history entry by position, −1 for none. */
  byIndex: Int16Array;
  /**
   * The commits that some entry names as a parent other than as the entry right below it, and
   * first parents outside the loaded history: −1 − colour once coloured, UNCOLORED, or the
   * rank of the branch that reached a first parent outside the history (NONE: none did).
   * With `byIndex`, this answers the colour of every parent without a map of the whole history.
   */
  named: Map<string, number>;
  colorOfRank: number[];
  /** Colours that some commit (or outside first parent) actually received. */
  used: Set<number>;
}

const NONE = 0x7fffffff;
const UNCOLORED = -1000;

function namedColor(coloring: BranchColoring, value: number | undefined): number {
  if (value === undefined || value === NONE || value === UNCOLORED) return -1;
  return value < 0 ? -1 - value : coloring.colorOfRank[value];
}

/** The branch colour of `hash`, −1 for none; `likely` is where it probably sits in the history. */
export function branchColorOf(history: readonly GraphEntry[], coloring: BranchColoring, hash: string, likely: number): number {
  if (likely >= 0 && likely < history.length && history[likely].hash === hash) return coloring.byIndex[likely];
  return namedColor(coloring, coloring.named.get(hash));
}

// A commit takes the colour of the first branch, in colour order, whose first-parent chain
// reaches it: the best rank among the branches whose tip it is and among its first-parent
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

  // Ranks in colour order; each entry starts with the best rank of the branches whose tip it is.
  const ordered = [...colorOfName.entries()].sort(
    ([leftName, leftColor], [rightName, rightColor]) => leftColor - rightColor || plainCollator.compare(leftName, rightName),
  );
  const colorOfRank = ordered.map(([, color]) => color);
  const rank = new Int32Array(size).fill(NONE);
  ordered.forEach(([name], order) => {
    const { index } = tips.get(name) as { index: number };
    if (order < rank[index]) rank[index] = order;
  });

  // Parents named other than as the next entry, with the best rank that reached them so far.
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
    let best = rank[index];
    const claim = named.size > 0 ? named.get(entry.hash) : undefined;
    if (claim !== undefined && claim >= 0 && claim < best) best = claim;
    if (best === NONE) {
      if (claim !== undefined) named.set(entry.hash, UNCOLORED);
      continue;
    }
    const color = colorOfRank[best];
    byIndex[index] = color;
    won |= 1 << color;
    if (claim !== undefined) named.set(entry.hash, -1 - color);
    const parent = entry.parents[0];
    if (parent === undefined) continue;
    if (index + 1 < size && history[index + 1].hash === parent) {
      if (best < rank[index + 1]) rank[index + 1] = best;
    } else {
      const known = named.get(parent) as number;
      if (known >= 0 && best < known) named.set(parent, best);
    }
  }
  const used = new Set<number>();
  for (let color = 0; color < PALETTE_SIZE; color += 1) if (won & (1 << color)) used.add(color);
  return { byIndex, named, colorOfRank, used };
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
    const color = namedColor(coloring, value);
    if (color >= 0 && !colors.has(hash)) colors.set(hash, color);
  }
  return colors;
}
