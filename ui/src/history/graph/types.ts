// The shapes the commit graph is computed into, and the geometry they share.

import type { HistoryEntry } from "../../shared/repository";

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
  /** For a commit's row, the remote lanes whose lines cross it from top to bottom on their way to a parent further down. */
  passingLanes: Map<string, number[]>;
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


export interface LayoutOptions {
  colorMode: ColorMode;
  currentBranch: string;
  remoteNames: readonly string[];
}
