// Lanes, colours and remote-only lanes of the commit graph, computed once per
// loaded history (newest first, no commit after any of its parents).

import type { HistoryEntry } from "../../shared/repository";
import {
  branchNameOfRef,
  headArrowName,
  isRemoteTrackingForm,
  isTagReference,
  localBranchOfRef,
  looseCollator,
  plainCollator,
  remoteRefOfRef,
  withoutRemotesPrefix,
} from "../../shared/commits/refs";

export type GraphEntry = Pick<HistoryEntry, "hash" | "parents" | "refs">;

export type ColorMode = "branch" | "lane";
export type LineStyle = "curved" | "straight";

export interface GraphLane {
  hash: string;
  colorIndex: number;
  startAtHash?: string;
  isCurrentBranch?: boolean;
  reserved?: boolean;
  isBranchConnector?: boolean;
  connectorSourceHash?: string;
  connectorTargetHash?: string;
}

export interface GraphRow {
  currentLaneIndex: number;
  currentColorIndex: number;
  lanesBefore: GraphLane[];
  lanesAfter: GraphLane[];
  parentLanes: GraphLane[];
}

export interface CommitGraphLayout {
  rows: GraphRow[];
  laneCount: number;
  graphWidth: number;
}

export interface RemoteLane {
  ref: string;
  colorIndex: number;
  remoteOnlyHashes: Set<string>;
  headHashes: Set<string>;
}

export interface BoundaryEdge {
  childHash: string;
  boundaryHash: string;
  laneIndex: number;
}

export interface RemoteHistoryLanes {
  localHeadHash: string | null;
  remoteLanes: RemoteLane[];
  remoteOnlyHashes: Set<string>;
  remoteLaneByHash: Map<string, number>;
  remoteHeadHashes: Set<string>;
  remotePendingChildHashes: Set<string>;
  boundaryHashes: Set<string>;
  boundaryEdges: BoundaryEdge[];
}

export const PALETTE_SIZE = 7;
export const LANE_SPACING = 18;
export const REMOTE_LANE_SPACING = 24;

export function graphColor(index: number): string {
  return `var(--mlq-graph-${(((index % PALETTE_SIZE) + PALETTE_SIZE) % PALETTE_SIZE) + 1})`;
}

export function remoteLaneColor(index: number): string {
  return index === 0 ? "var(--mlq-cyan)" : graphColor(index);
}

/** Width of the local lanes for a lane count. */
export function localGraphWidth(laneCount: number): number {
  return Math.max(56, LANE_SPACING * laneCount + 20);
}

export function emptyRemoteHistoryLanes(localHeadHash: string | null = null): RemoteHistoryLanes {
  return {
    localHeadHash,
    remoteLanes: [],
    remoteOnlyHashes: new Set(),
    remoteLaneByHash: new Map(),
    remoteHeadHashes: new Set(),
    remotePendingChildHashes: new Set(),
    boundaryHashes: new Set(),
    boundaryEdges: [],
  };
}

function indexByHash(history: readonly GraphEntry[]): Map<string, GraphEntry> {
  const map = new Map<string, GraphEntry>();
  for (const entry of history) if (!map.has(entry.hash)) map.set(entry.hash, entry);
  return map;
}

/** The start and every commit reached through all parents; parents outside the history end their path. */
export function reachableCommits(start: string, byHash: ReadonlyMap<string, GraphEntry>): Set<string> {
  const seen = new Set<string>([start]);
  const stack = [start];
  while (stack.length > 0) {
    const entry = byHash.get(stack.pop() as string);
    if (!entry) continue;
    for (const parent of entry.parents) {
      if (!seen.has(parent)) {
        seen.add(parent);
        stack.push(parent);
      }
    }
  }
  return seen;
}

function nameHash(name: string): number {
  let hash = 0;
  for (let index = 0; index < name.length; index += 1) {
    hash = (hash * 31 + name.charCodeAt(index)) % 4294967296;
  }
  return hash;
}

interface Positions {
  byHash: Map<string, number>;
  /** No hash appears twice, so an entry's own position is its first one. */
  unique: boolean;
}

// Written backwards so that the first occurrence of a hash wins with one map
// operation per entry.
function positionsByHash(history: readonly GraphEntry[]): Positions {
  const byHash = new Map<string, number>();
  for (let index = history.length - 1; index >= 0; index -= 1) byHash.set(history[index].hash, index);
  return { byHash, unique: byHash.size === history.length };
}

// A parent is most often the very next entry: check that before the map.
function positionOf(history: readonly GraphEntry[], positions: Positions, hash: string, likely: number): number | undefined {
  if (positions.unique && likely < history.length && history[likely].hash === hash) return likely;
  return positions.byHash.get(hash);
}

interface BranchColoring {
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
function branchColoring(history: readonly GraphEntry[], currentBranch: string, remoteNames: readonly string[]): BranchColoring {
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
// Fields are positional: this runs for every parent of every row.
function lane(
  hash: string,
  colorIndex: number,
  startAtHash?: string,
  isCurrentBranch?: boolean,
  reserved?: boolean,
): GraphLane {
  return {
    hash,
    colorIndex,
    startAtHash,
    isCurrentBranch,
    reserved,
    isBranchConnector: undefined,
    connectorSourceHash: undefined,
    connectorTargetHash: undefined,
  };
}

function connectorLane(source: string, target: string, colorIndex: number): GraphLane {
  return {
    hash: `branch-connector:${source}:${target}`,
    colorIndex,
    startAtHash: undefined,
    isCurrentBranch: undefined,
    reserved: undefined,
    isBranchConnector: true,
    connectorSourceHash: source,
    connectorTargetHash: target,
  };
}

export interface LayoutOptions {
  colorMode: ColorMode;
  currentBranch: string;
  remoteNames: readonly string[];
}

function currentTip(history: readonly GraphEntry[], currentBranch: string, remoteNames: readonly string[]): string | null {
  if (currentBranch === "") return null;
  for (const entry of history) {
    for (const reference of entry.refs) {
      const form = headArrowName(reference) ?? reference;
      if (!isRemoteTrackingForm(form, remoteNames) && branchNameOfRef(reference, remoteNames) === currentBranch) {
        return entry.hash;
      }
    }
  }
  return null;
}

/** The local lanes of every row. Commits of the leave-out set (remote-only) keep the lanes as they are. */
export function layoutCommitGraph(
  history: readonly GraphEntry[],
  options: LayoutOptions,
  leaveOut: ReadonlySet<string> = new Set(),
): CommitGraphLayout {
  const coloring = options.colorMode === "branch" ? branchColoring(history, options.currentBranch, options.remoteNames) : null;
  // The branch colour of a commit; `likely` is where it probably sits in the history.
  const colorOf = (hash: string, likely: number): number | undefined => {
    if (!coloring) return undefined;
    const position = positionOf(history, coloring.positions, hash, likely);
    if (position === undefined) return coloring.outside.get(hash);
    const color = coloring.byIndex[position];
    return color < 0 ? undefined : color;
  };
  const tip = currentTip(history, options.currentBranch, options.remoteNames);
  let lanes: GraphLane[] = tip
    ? [lane(tip, colorOf(tip, 0) ?? 0, tip, true, true)]
    : [];

  const used = new Set<number>(coloring?.used ?? []);
  for (const lane of lanes) used.add(lane.colorIndex);
  let counter = 0;
  const newColor = () => {
    while (counter < PALETTE_SIZE && used.has(counter)) counter += 1;
    const color = counter % PALETTE_SIZE;
    counter += 1;
    used.add(color);
    return color;
  };

  const rows: GraphRow[] = new Array<GraphRow>(history.length);
  let laneCount = 1;
  // Lane lists are never changed once built, so rows share them: a row's
  // lanes after are the next row's lanes before unless that row opens a lane.
  const hasLeaveOut = leaveOut.size > 0;
  const scratch: GraphLane[] = [];
  for (let row = 0; row < history.length; row += 1) {
    const entry = history[row];
    const hash = entry.hash;
    if (hasLeaveOut && leaveOut.has(hash)) {
      rows[row] = { currentLaneIndex: -1, currentColorIndex: 0, lanesBefore: lanes, lanesAfter: lanes, parentLanes: [] };
      if (lanes.length > laneCount) laneCount = lanes.length;
      continue;
    }

    let index = -1;
    for (let position = 0; position < lanes.length; position += 1) {
      const lane = lanes[position];
      if (!lane.isBranchConnector && lane.hash === hash) {
        index = position;
        break;
      }
    }
    const branchColor = colorOf(hash, row);
    if (index < 0) {
      let last = -1;
      for (let position = 0; position < lanes.length; position += 1) {
        if (lanes[position].isCurrentBranch || lanes[position].isBranchConnector) last = position;
      }
      index = last + 1;
      const opened = lane(hash, branchColor ?? newColor(), hash);
      lanes = [...lanes.slice(0, index), opened, ...lanes.slice(index)];
    } else {
      const found = lanes[index];
      const isTip = hash === tip;
      if ((branchColor !== undefined && branchColor !== found.colorIndex) || isTip) {
        lanes = lanes.slice();
        lanes[index] = lane(
          found.hash,
          branchColor ?? found.colorIndex,
          found.startAtHash,
          isTip ? true : found.isCurrentBranch,
          isTip ? false : found.reserved,
        );
      }
    }
    const lanesBefore = lanes;
    const own = lanes[index];
    const currentColor = branchColor ?? own.colorIndex;
    const onCurrentLine = own.isCurrentBranch === true || hash === tip;

    // Output arrays are made at their final size: a growing array keeps
    // spare room, and there are two of them for every row.
    const parents = entry.parents;
    const parentLanes: GraphLane[] = new Array<GraphLane>(parents.length);
    for (let position = 0; position < parents.length; position += 1) {
      const parent = parents[position];
      let waiting: GraphLane | undefined;
      for (let candidate = 0; candidate < lanes.length; candidate += 1) {
        const other = lanes[candidate];
        if (!other.isBranchConnector && other.hash === parent) {
          waiting = other;
          break;
        }
      }
      const continues = onCurrentLine && position === 0;
      const parentColor = colorOf(parent, row + 1);
      if (waiting) {
        parentLanes[position] = lane(
          parent,
          parentColor ?? waiting.colorIndex,
          waiting.startAtHash,
          continues || waiting.isCurrentBranch === true,
          waiting.reserved === true,
        );
      } else if (parentColor !== undefined || continues) {
        parentLanes[position] = lane(parent, parentColor ?? currentColor, undefined, continues, false);
      } else {
        parentLanes[position] = lane(parent, position === 0 ? currentColor : newColor());
      }
    }

    let connector: GraphLane | null = null;
    const firstParent = parents[0];
    if (!onCurrentLine && firstParent !== undefined) {
      for (let candidate = 0; candidate < lanes.length; candidate += 1) {
        const waiting = lanes[candidate];
        if (!waiting.isBranchConnector && waiting.isCurrentBranch && waiting.hash === firstParent) {
          connector = connectorLane(hash, firstParent, currentColor);
          break;
        }
      }
    }

    let kept = 0;
    const total = lanes.length - 1 + parentLanes.length;
    for (let position = 0; position < total; position += 1) {
      const candidate =
        position < index ? lanes[position] : position < index + parentLanes.length ? parentLanes[position - index] : lanes[position - parentLanes.length + 1];
      if (candidate.isBranchConnector) {
        if (candidate.connectorTargetHash !== hash) scratch[kept++] = candidate;
        continue;
      }
      let duplicate = false;
      for (let earlier = 0; earlier < kept; earlier += 1) {
        if (!scratch[earlier].isBranchConnector && scratch[earlier].hash === candidate.hash) {
          duplicate = true;
          break;
        }
      }
      if (!duplicate) scratch[kept++] = candidate;
    }
    if (connector) scratch[kept++] = connector;
    lanes = scratch.slice(0, kept);

    rows[row] = { currentLaneIndex: index, currentColorIndex: currentColor, lanesBefore, lanesAfter: lanes, parentLanes };
    laneCount = Math.max(laneCount, lanesBefore.length, lanes.length, index + 1);
  }

  return { rows, laneCount, graphWidth: localGraphWidth(laneCount) };
}

/** Lanes right of the local ones for commits that only remote-tracking branches reach. */
export function computeRemoteHistoryLanes(
  history: readonly GraphEntry[],
  currentBranch: string,
  _upstream: string | null,
  remoteNames: readonly string[],
): RemoteHistoryLanes {
  if (currentBranch === "" || history.length === 0) return emptyRemoteHistoryLanes();

  const localTips = new Map<string, string>();
  for (const entry of history) {
    for (const reference of entry.refs) {
      if (isTagReference(reference)) continue;
      const name = localBranchOfRef(reference, currentBranch, remoteNames);
      if (name !== null && !localTips.has(name)) localTips.set(name, entry.hash);
    }
  }
  const localHeadHash = localTips.get(currentBranch) ?? null;
  if (localHeadHash === null) return emptyRemoteHistoryLanes();

  const byHash = indexByHash(history);
  const local = new Set<string>();
  for (const tipHash of localTips.values()) {
    if (local.has(tipHash)) continue;
    for (const hash of reachableCommits(tipHash, byHash)) local.add(hash);
  }

  interface Candidate {
    ref: string;
    remoteIndex: number;
    branch: string;
    tip: string;
    remoteOnly: string[];
  }
  const seenRefs = new Set<string>();
  const candidates: Candidate[] = [];
  for (const entry of history) {
    for (const reference of entry.refs) {
      const ref = remoteRefOfRef(reference, remoteNames);
      if (ref === null || seenRefs.has(ref)) continue;
      seenRefs.add(ref);
      let remote: string | null = null;
      for (const name of remoteNames) {
        if (name !== "" && ref.startsWith(`${name}/`) && (remote === null || name.length > remote.length)) remote = name;
      }
      if (remote === null) continue;
      const branch = ref.slice(remote.length + 1);
      if (branch === "" || /^head$/i.test(branch) || headArrowName(branch) !== null) continue;
      candidates.push({ ref, remoteIndex: remoteNames.indexOf(remote), branch, tip: entry.hash, remoteOnly: [] });
    }
  }
  candidates.sort(
    (left, right) =>
      left.remoteIndex - right.remoteIndex || looseCollator.compare(left.branch, right.branch) || looseCollator.compare(left.ref, right.ref),
  );

  const kept = candidates.filter((candidate) => {
    for (const hash of reachableCommits(candidate.tip, byHash)) {
      if (byHash.has(hash) && !local.has(hash)) candidate.remoteOnly.push(hash);
    }
    return candidate.remoteOnly.some((hash) =>
      (byHash.get(hash)?.parents ?? []).some((parent) => local.has(parent) && byHash.has(parent)),
    );
  });
  if (kept.length === 0) return emptyRemoteHistoryLanes(localHeadHash);

  const result = emptyRemoteHistoryLanes(localHeadHash);
  const owner = new Map<string, Candidate>();
  for (const candidate of kept) {
    for (const hash of candidate.remoteOnly) if (!owner.has(hash)) owner.set(hash, candidate);
  }
  const laneOfCandidate = new Map<Candidate, number>();
  for (const candidate of kept) {
    const owned = candidate.remoteOnly.filter((hash) => owner.get(hash) === candidate);
    if (owned.length === 0) continue;
    const index = result.remoteLanes.length;
    laneOfCandidate.set(candidate, index);
    result.remoteLanes.push({ ref: candidate.ref, colorIndex: index, remoteOnlyHashes: new Set(owned), headHashes: new Set() });
    for (const hash of owned) {
      result.remoteLaneByHash.set(hash, index);
      result.remoteOnlyHashes.add(hash);
    }
  }
  for (const candidate of kept) {
    const laneIndex = result.remoteLaneByHash.get(candidate.tip);
    if (laneIndex === undefined) continue;
    result.remoteHeadHashes.add(candidate.tip);
    result.remoteLanes[laneIndex].headHashes.add(candidate.tip);
  }
  const edges = new Set<string>();
  for (const [child, laneIndex] of result.remoteLaneByHash) {
    for (const parent of byHash.get(child)?.parents ?? []) {
      if (result.remoteLaneByHash.has(parent)) {
        result.remotePendingChildHashes.add(parent);
      } else if (local.has(parent) && byHash.has(parent)) {
        result.boundaryHashes.add(parent);
        const key = `${child}\u0000${parent}`;
        if (!edges.has(key)) {
          edges.add(key);
          result.boundaryEdges.push({ childHash: child, boundaryHash: parent, laneIndex });
        }
      }
    }
  }
  return result;
}

/** Commits of the upstream that the current branch does not contain yet. */
export function countRemotePendingCommits(
  history: readonly GraphEntry[],
  currentBranch: string,
  upstream: string | null,
  remoteNames: readonly string[],
): number {
  if (currentBranch === "" || !upstream || history.length === 0) return 0;
  const wanted = withoutRemotesPrefix(upstream);
  let localTip: string | null = null;
  let upstreamTip: string | null = null;
  for (const entry of history) {
    for (const reference of entry.refs) {
      if (localTip === null && localBranchOfRef(reference, currentBranch, remoteNames) === currentBranch) localTip = entry.hash;
      const remote = remoteRefOfRef(reference, remoteNames);
      if (upstreamTip === null && remote !== null && withoutRemotesPrefix(remote) === wanted) upstreamTip = entry.hash;
    }
  }
  if (localTip === null || upstreamTip === null || localTip === upstreamTip) return 0;
  const byHash = indexByHash(history);
  const contained = reachableCommits(localTip, byHash);
  let count = 0;
  for (const hash of reachableCommits(upstreamTip, byHash)) if (!contained.has(hash)) count += 1;
  return count;
}
