// The local lanes of the commit graph: one pass over the history that keeps the
// active lanes in a few reused arrays and writes every row's lanes packed into
// one growing store. A row's `GraphRow` (with its lane objects) is built from
// the store the first time it is read, so a long history costs a handful of
// allocations rather than several per row; the list reads only the rows it shows.

import { branchNameOfRef, headArrowName, isRemoteTrackingForm } from "../../shared/commits/refs";
import { branchColorOf, branchColoring } from "./branchColors";
import { PALETTE_SIZE, localGraphWidth, type CommitGraphLayout, type GraphEntry, type GraphLane, type GraphRow, type LayoutOptions } from "./types";

// A lane is packed into one number: its colour above these flags. `startAtHash`,
// when set, is always the lane's own hash, so one bit stands for it;
// `isCurrentBranch` and `reserved` each have a bit for "set" and one for its value.
const STARTS_HERE = 1;
const CURRENT_SET = 2;
const CURRENT = 4;
const RESERVED_SET = 8;
const RESERVED = 16;
const CONNECTOR = 32;
const COLOR_SHIFT = 6;
const BOTH_SET = CURRENT_SET | RESERVED_SET;

const colorOfMeta = (meta: number) => meta >>> COLOR_SHIFT;

/** The stored lanes of all rows; a connector's hash slot holds its target. */
class LaneStore {
  hashes: string[] = [];
  meta = new Int32Array(1024);
  sources = new Map<number, string>();
  size = 0;

  push(hash: string, meta: number, source?: string): void {
    if (this.size === this.meta.length) {
      const grown = new Int32Array(this.meta.length * 2);
      grown.set(this.meta);
      this.meta = grown;
    }
    this.hashes.push(hash);
    this.meta[this.size] = meta;
    if (source !== undefined) this.sources.set(this.size, source);
    this.size += 1;
  }

  lane(at: number): GraphLane {
    const hash = this.hashes[at];
    const meta = this.meta[at];
    const colorIndex = colorOfMeta(meta);
    if (meta & CONNECTOR) {
      const source = this.sources.get(at) as string;
      return {
        hash: `branch-connector:${source}:${hash}`,
        colorIndex,
        startAtHash: undefined,
        isCurrentBranch: undefined,
        reserved: undefined,
        isBranchConnector: true,
        connectorSourceHash: source,
        connectorTargetHash: hash,
      };
    }
    return {
      hash,
      colorIndex,
      startAtHash: meta & STARTS_HERE ? hash : undefined,
      isCurrentBranch: meta & CURRENT_SET ? (meta & CURRENT) !== 0 : undefined,
      reserved: meta & RESERVED_SET ? (meta & RESERVED) !== 0 : undefined,
      isBranchConnector: undefined,
      connectorSourceHash: undefined,
      connectorTargetHash: undefined,
    };
  }

  lanes(at: number, count: number): GraphLane[] {
    const lanes = new Array<GraphLane>(count);
    for (let index = 0; index < count; index += 1) lanes[index] = this.lane(at + index);
    return lanes;
  }
}

/** Where each row's lanes lie in the store. */
interface RowTable {
  current: Int32Array;
  color: Int32Array;
  beforeAt: Int32Array;
  beforeCount: Int32Array;
  afterAt: Int32Array;
  afterCount: Int32Array;
  parentsAt: Int32Array;
  parentsCount: Int32Array;
}

function rowTable(size: number): RowTable {
  return {
    current: new Int32Array(size),
    color: new Int32Array(size),
    beforeAt: new Int32Array(size),
    beforeCount: new Int32Array(size),
    afterAt: new Int32Array(size),
    afterCount: new Int32Array(size),
    parentsAt: new Int32Array(size),
    parentsCount: new Int32Array(size),
  };
}

const indexOfKey = (key: string | symbol, size: number): number => {
  if (typeof key !== "string") return -1;
  const index = Number(key);
  return Number.isInteger(index) && index >= 0 && index < size && String(index) === key ? index : -1;
};

/**
 * An array of `size` rows that builds each row on its first reading and keeps it. It answers
 * like a plain array (length, indexing, iteration, `map`, keys) without building the rows that
 * nobody reads.
 */
function lazyRows(size: number, build: (index: number) => GraphRow): GraphRow[] {
  const built = new Array<GraphRow>(size);
  const row = (index: number) => built[index] ?? (built[index] = build(index));
  return new Proxy(built, {
    get(target, key, receiver) {
      const index = indexOfKey(key, size);
      return index >= 0 ? row(index) : Reflect.get(target, key, receiver);
    },
    has(target, key) {
      return indexOfKey(key, size) >= 0 || Reflect.has(target, key);
    },
    ownKeys(target) {
      const keys: (string | symbol)[] = [];
      for (let index = 0; index < size; index += 1) keys.push(String(index));
      for (const key of Reflect.ownKeys(target)) if (indexOfKey(key, size) < 0) keys.push(key);
      return keys;
    },
    getOwnPropertyDescriptor(target, key) {
      const index = indexOfKey(key, size);
      if (index < 0) return Reflect.getOwnPropertyDescriptor(target, key);
      return { value: row(index), writable: true, enumerable: true, configurable: true };
    },
  });
}

/** The row of the current branch's tip, −1 for none. */
function currentTip(history: readonly GraphEntry[], currentBranch: string, remoteNames: readonly string[]): number {
  if (currentBranch === "") return -1;
  for (let row = 0; row < history.length; row += 1) {
    for (const reference of history[row].refs) {
      const form = headArrowName(reference) ?? reference;
      if (!isRemoteTrackingForm(form, remoteNames) && branchNameOfRef(reference, remoteNames) === currentBranch) return row;
    }
  }
  return -1;
}

/** The local lanes of every row. Commits of the leave-out set (remote-only) keep the lanes as they are. */
export function layoutCommitGraph(
  history: readonly GraphEntry[],
  options: LayoutOptions,
  leaveOut: ReadonlySet<string> = new Set(),
): CommitGraphLayout {
  const size = history.length;
  if (size === 0) return { rows: [], laneCount: 1, graphWidth: localGraphWidth(1) };
  const coloring = options.colorMode === "branch" ? branchColoring(history, options.currentBranch, options.remoteNames) : null;
  // The branch colour of a commit, −1 for none; `likely` is where it probably sits in the history.
  const colorOf = (hash: string, likely: number): number => (coloring ? branchColorOf(history, coloring, hash, likely) : -1);
  const tipRow = currentTip(history, options.currentBranch, options.remoteNames);
  const tip = tipRow < 0 ? null : history[tipRow].hash;

  // The active lanes (the first `count` of these arrays), and a second set of arrays the next
  // lanes are written into; the arrays are reused from row to row, so they keep their room.
  let hashes: string[] = [];
  let metas: number[] = [];
  let sources: (string | undefined)[] = [];
  let count = 0;
  let nextHashes: string[] = [];
  let nextMetas: number[] = [];
  let nextSources: (string | undefined)[] = [];
  // This row's parent lanes and connectors.
  const parentHashes: string[] = [];
  const parentMetas: number[] = [];
  const connectorTargets: string[] = [];

  let used = 0; // one bit per colour number in use
  if (coloring) for (const color of coloring.used) used |= 1 << color;
  if (tip !== null) {
    const color = Math.max(0, colorOf(tip, tipRow));
    hashes[0] = tip;
    metas[0] = (color << COLOR_SHIFT) | STARTS_HERE | BOTH_SET | CURRENT | RESERVED;
    sources[0] = undefined;
    count = 1;
    used |= 1 << color;
  }
  let counter = 0;
  const newColor = () => {
    while (counter < PALETTE_SIZE && used & (1 << counter)) counter += 1;
    const color = counter % PALETTE_SIZE;
    counter += 1;
    used |= 1 << color;
    return color;
  };

  const store = new LaneStore();
  const table = rowTable(size);
  // Where the active lanes were last written to the store, −1 when they changed since.
  let storedAt = -1;
  const storeLanes = (): number => {
    if (storedAt < 0) {
      storedAt = store.size;
      for (let index = 0; index < count; index += 1) store.push(hashes[index], metas[index], sources[index]);
    }
    return storedAt;
  };
  const hasLeaveOut = leaveOut.size > 0;
  let laneCount = 1;

  for (let row = 0; row < size; row += 1) {
    const entry = history[row];
    const hash = entry.hash;
    if (hasLeaveOut && leaveOut.has(hash)) {
      const at = storeLanes();
      table.current[row] = -1;
      table.beforeAt[row] = table.afterAt[row] = at;
      table.beforeCount[row] = table.afterCount[row] = count;
      table.parentsAt[row] = store.size;
      if (count > laneCount) laneCount = count;
      continue;
    }

    let own = -1;
    for (let index = 0; index < count; index += 1) {
      if (!(metas[index] & CONNECTOR) && hashes[index] === hash) {
        own = index;
        break;
      }
    }
    const branchColor = colorOf(hash, row);
    if (own < 0) {
      // Open a lane right of all the others. Slid in among them (say right after the current
      // branch's lanes), it would push the lanes right of it over by one column at this row's
      // top edge, where the row above left them in their old columns: their lines would break
      // off there, or this commit's dot would sit on a line that does not lead to it.
      own = count;
      hashes[own] = hash;
      metas[own] = ((branchColor >= 0 ? branchColor : newColor()) << COLOR_SHIFT) | STARTS_HERE;
      sources[own] = undefined;
      count += 1;
      storedAt = -1;
    } else {
      const meta = metas[own];
      const isTip = hash === tip;
      if ((branchColor >= 0 && branchColor !== colorOfMeta(meta)) || isTip) {
        const color = branchColor >= 0 ? branchColor : colorOfMeta(meta);
        const flags = isTip ? (meta & STARTS_HERE) | BOTH_SET | CURRENT : meta & ((1 << COLOR_SHIFT) - 1);
        metas[own] = (color << COLOR_SHIFT) | flags;
        storedAt = -1;
      }
    }
    table.beforeAt[row] = storeLanes();
    table.beforeCount[row] = count;
    const ownMeta = metas[own];
    const currentColor = branchColor >= 0 ? branchColor : colorOfMeta(ownMeta);
    const onCurrentLine = (ownMeta & CURRENT) !== 0 || hash === tip;

    const parents = entry.parents;
    const parentCount = parents.length;
    let connectorCount = 0;
    for (let position = 0; position < parentCount; position += 1) {
      const parent = parents[position];
      let waiting = -1;
      for (let index = 0; index < count; index += 1) {
        if (!(metas[index] & CONNECTOR) && hashes[index] === parent) {
          waiting = index;
          break;
        }
      }
      const continues = onCurrentLine && position === 0;
      const parentColor = colorOf(parent, row + 1);
      let meta: number;
      if (waiting >= 0) {
        const found = metas[waiting];
        const color = parentColor >= 0 ? parentColor : colorOfMeta(found);
        meta = (color << COLOR_SHIFT) | (found & STARTS_HERE) | BOTH_SET | (found & RESERVED);
        if (continues || found & CURRENT) meta |= CURRENT;
        // A side line joins the current branch through a connector of its own column: for its
        // first parent on the current line, and for any parent that is the branch's tip while
        // the tip's column above it is held free (that column is not drawn).
        if (!onCurrentLine && ((position === 0 && found & CURRENT) || (position > 0 && found & RESERVED))) {
          connectorTargets[connectorCount++] = parent;
        }
      } else if (parentColor >= 0 || continues) {
        meta = ((parentColor >= 0 ? parentColor : currentColor) << COLOR_SHIFT) | BOTH_SET | (continues ? CURRENT : 0);
      } else {
        meta = (position === 0 ? currentColor : newColor()) << COLOR_SHIFT;
      }
      parentHashes[position] = parent;
      parentMetas[position] = meta;
    }
    table.parentsAt[row] = store.size;
    table.parentsCount[row] = parentCount;
    for (let position = 0; position < parentCount; position += 1) store.push(parentHashes[position], parentMetas[position]);

    // The next lanes: this commit's lane replaced by its parent lanes, connectors to this commit
    // ended, every later lane of an awaited commit dropped, then the new connectors.
    let nextCount = 0;
    const total = count - 1 + parentCount;
    for (let position = 0; position < total; position += 1) {
      let candidateHash: string;
      let candidateMeta: number;
      let candidateSource: string | undefined;
      if (position < own) {
        candidateHash = hashes[position];
        candidateMeta = metas[position];
        candidateSource = sources[position];
      } else if (position < own + parentCount) {
        candidateHash = parentHashes[position - own];
        candidateMeta = parentMetas[position - own];
        candidateSource = undefined;
      } else {
        const from = position - parentCount + 1;
        candidateHash = hashes[from];
        candidateMeta = metas[from];
        candidateSource = sources[from];
      }
      if (candidateMeta & CONNECTOR) {
        if (candidateHash === hash) continue;
      } else {
        let duplicate = false;
        for (let earlier = 0; earlier < nextCount; earlier += 1) {
          if (!(nextMetas[earlier] & CONNECTOR) && nextHashes[earlier] === candidateHash) {
            duplicate = true;
            break;
          }
        }
        if (duplicate) continue;
      }
      nextHashes[nextCount] = candidateHash;
      nextMetas[nextCount] = candidateMeta;
      nextSources[nextCount] = candidateSource;
      nextCount += 1;
    }
    for (let index = 0; index < connectorCount; index += 1) {
      nextHashes[nextCount] = connectorTargets[index];
      nextMetas[nextCount] = (currentColor << COLOR_SHIFT) | CONNECTOR;
      nextSources[nextCount] = hash;
      nextCount += 1;
    }
    const spareHashes = hashes;
    const spareMetas = metas;
    const spareSources = sources;
    hashes = nextHashes;
    metas = nextMetas;
    sources = nextSources;
    nextHashes = spareHashes;
    nextMetas = spareMetas;
    nextSources = spareSources;
    count = nextCount;
    storedAt = -1;
    table.afterAt[row] = storeLanes();
    table.afterCount[row] = count;
    table.current[row] = own;
    table.color[row] = currentColor;
    laneCount = Math.max(laneCount, table.beforeCount[row], count, own + 1);
  }

  const rows = lazyRows(size, (row) => ({
    currentLaneIndex: table.current[row],
    currentColorIndex: table.color[row],
    lanesBefore: store.lanes(table.beforeAt[row], table.beforeCount[row]),
    lanesAfter: store.lanes(table.afterAt[row], table.afterCount[row]),
    parentLanes: store.lanes(table.parentsAt[row], table.parentsCount[row]),
  }));
  return { rows, laneCount, graphWidth: localGraphWidth(laneCount) };
}
