// Remote-only lanes and the count of pending remote commits, computed once per
// loaded history (newest first, no commit after any of its parents). The local
// lanes are laid out in lanes.ts, the branch colours in branchColors.ts.

import {
  headArrowName,
  isTagReference,
  localBranchOfRef,
  looseCollator,
  remoteRefOfRef,
  withoutRemotesPrefix,
} from "../../shared/commits/refs";
import type { GraphEntry, RemoteHistoryLanes } from "./types";

export * from "./types";
export { computeBranchColors } from "./branchColors";
export { layoutCommitGraph } from "./lanes";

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
    passingLanes: new Map(),
  };
}

function indexByHash(history: readonly GraphEntry[]): Map<string, GraphEntry> {
  const map = new Map<string, GraphEntry>();
  for (const entry of history) if (!map.has(entry.hash)) map.set(entry.hash, entry);
  return map;
}

/** The start and every commit reached through all parents; parents outside the history end their path. */
export function reachableCommits(start: string, byHash: ReadonlyMap<string, GraphEntry>): Set<string> {
  return reachableFrom([start], byHash, new Set());
}

/**
 * Adds to `seen` every commit reached from the starts through all parents, without passing
 * through a commit already in `seen` (so a set closed under parents is not walked again).
 */
function reachableFrom(starts: Iterable<string>, byHash: ReadonlyMap<string, GraphEntry>, seen: Set<string>): Set<string> {
  const stack: string[] = [];
  for (const start of starts) {
    if (!seen.has(start)) {
      seen.add(start);
      stack.push(start);
    }
  }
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

/**
 * The commits of the history that `start` reaches and `local` does not hold, in the order a walk
 * through all parents finds them. The walk stops at local commits: all they reach is local too.
 */
function notLocalCommits(start: string, byHash: ReadonlyMap<string, GraphEntry>, local: ReadonlySet<string>): string[] {
  const found: string[] = [];
  if (local.has(start)) return found;
  const seen = new Set<string>([start]);
  const stack = [start];
  if (byHash.has(start)) found.push(start);
  while (stack.length > 0) {
    const entry = byHash.get(stack.pop() as string);
    if (!entry) continue;
    for (const parent of entry.parents) {
      if (seen.has(parent) || local.has(parent)) continue;
      seen.add(parent);
      stack.push(parent);
      if (byHash.has(parent)) found.push(parent);
    }
  }
  return found;
}

interface Candidate {
  ref: string;
  remoteIndex: number;
  branch: string;
  tip: string;
  remoteOnly: string[];
}

/** The remote-tracking branches of the history, each at its first row, in lane order. */
function remoteCandidates(history: readonly GraphEntry[], remoteNames: readonly string[]): Candidate[] {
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
  return candidates.sort(
    (left, right) =>
      left.remoteIndex - right.remoteIndex || looseCollator.compare(left.branch, right.branch) || looseCollator.compare(left.ref, right.ref),
  );
}

/** The first commit that a local reference to `currentBranch` names (tags left out), else null. */
function localTipOf(history: readonly GraphEntry[], currentBranch: string, remoteNames: readonly string[]): string | null {
  for (const entry of history) {
    for (const reference of entry.refs) {
      if (!isTagReference(reference) && localBranchOfRef(reference, currentBranch, remoteNames) === currentBranch) return entry.hash;
    }
  }
  return null;
}

/** Lanes right of the local ones for commits that only remote-tracking branches reach. */
export function computeRemoteHistoryLanes(
  history: readonly GraphEntry[],
  currentBranch: string,
  _upstream: string | null,
  remoteNames: readonly string[],
): RemoteHistoryLanes {
  if (currentBranch === "" || history.length === 0) return emptyRemoteHistoryLanes();

  // The remote-tracking candidates come first: without any, only the local head is wanted,
  // and the walk stops at its row instead of reading every local reference.
  const candidates = remoteCandidates(history, remoteNames);
  if (candidates.length === 0) return emptyRemoteHistoryLanes(localTipOf(history, currentBranch, remoteNames));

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
  // Everything reachable from a local tip: closed under parents.
  const local = reachableFrom(localTips.values(), byHash, new Set());

  const kept = candidates.filter((candidate) => {
    candidate.remoteOnly = notLocalCommits(candidate.tip, byHash, local);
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
  addPassingLanes(history, byHash, result);
  return result;
}

// A remote line runs from a commit's dot down to its parent's row: in the lane of the parent
// when the parent is in a remote lane, else (a boundary commit) in the commit's own lane. The
// rows in between carry it from top to bottom.
function addPassingLanes(history: readonly GraphEntry[], byHash: ReadonlyMap<string, GraphEntry>, lanes: RemoteHistoryLanes): void {
  // Only the rows of remote and boundary commits are needed.
  const rowOf = new Map<string, number>();
  for (let row = 0; row < history.length; row += 1) {
    const hash = history[row].hash;
    if ((lanes.remoteLaneByHash.has(hash) || lanes.boundaryHashes.has(hash)) && !rowOf.has(hash)) rowOf.set(hash, row);
  }
  for (const [child, laneIndex] of lanes.remoteLaneByHash) {
    const childRow = rowOf.get(child) as number;
    for (const parent of byHash.get(child)?.parents ?? []) {
      const parentLane = lanes.remoteLaneByHash.get(parent) ?? (lanes.boundaryHashes.has(parent) ? laneIndex : undefined);
      const parentRow = rowOf.get(parent);
      if (parentLane === undefined || parentRow === undefined) continue;
      for (let row = childRow + 1; row < parentRow; row += 1) {
        const hash = history[row].hash;
        const passing = lanes.passingLanes.get(hash);
        if (!passing) lanes.passingLanes.set(hash, [parentLane]);
        else if (!passing.includes(parentLane)) passing.push(parentLane);
      }
    }
  }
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
