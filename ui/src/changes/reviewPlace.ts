// Where the changes review stays after an action changed the working tree:
// on the same file while it still has changes, else on the file that came
// next in its list.

import type { LocalPart } from "../diff";
import type { StatusEntry } from "../shared/repository";
import { buildFileTree, isStaged, isUnstaged, type TreeNode } from "./fileLists";

export interface ReviewPlace {
  path: string;
  oldPath: string | null;
  side: LocalPart;
}

const inSide = (side: LocalPart) => (side === "staged" ? isStaged : isUnstaged);

function flatten(nodes: readonly TreeNode[], out: StatusEntry[] = []): StatusEntry[] {
  for (const node of nodes) {
    if (node.type === "file") out.push(node.entry);
    else flatten(node.children, out);
  }
  return out;
}

/** The files of one list in the order the panel shows them. */
export function listOrder(files: readonly StatusEntry[], side: LocalPart, compactPaths = false): StatusEntry[] {
  return flatten(buildFileTree(files.filter(inSide(side)), compactPaths));
}

const placeOf = (entry: StatusEntry, side: LocalPart): ReviewPlace => ({ path: entry.path, oldPath: entry.oldPath, side });

/**
 * The review's place once the working tree went from `before` to `after`.
 * The file stays while it has changes: on `side` (the shown side unless the
 * action names where the change went) when that side still has them, else on
 * its other side. A file without changes gives way to the file after it in
 * its list as it was shown (or, at the end, the one before it), then to the
 * first file of the other list; with no changes left the review closes.
 */
export function reviewPlaceAfter(
  place: ReviewPlace,
  before: readonly StatusEntry[],
  after: readonly StatusEntry[],
  options: { side?: LocalPart; compactPaths?: boolean } = {},
): ReviewPlace | null {
  const side = options.side ?? place.side;
  const other: LocalPart = side === "staged" ? "unstaged" : "staged";
  const now = after.find((entry) => entry.path === place.path);
  if (now && inSide(side)(now)) return placeOf(now, side);
  if (now && inSide(other)(now)) return placeOf(now, other);

  const shown = listOrder(before, place.side, options.compactPaths);
  const remaining = new Map(listOrder(after, place.side, options.compactPaths).map((entry) => [entry.path, entry]));
  const at = shown.findIndex((entry) => entry.path === place.path);
  const candidates = at < 0 ? shown : [...shown.slice(at + 1), ...shown.slice(0, at).reverse()];
  for (const candidate of candidates) {
    const entry = remaining.get(candidate.path);
    if (entry) return placeOf(entry, place.side);
  }
  const sameList = remaining.values().next().value;
  if (sameList) return placeOf(sameList, place.side);
  const otherList: LocalPart = place.side === "staged" ? "unstaged" : "staged";
  const first = listOrder(after, otherList, options.compactPaths)[0];
  return first ? placeOf(first, otherList) : null;
}
