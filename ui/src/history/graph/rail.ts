// The drawing of one row of the commit graph, as plain shapes so that the
// geometry can be checked apart from the SVG element that shows it.

import {
  LANE_SPACING,
  REMOTE_LANE_SPACING,
  graphColor,
  localGraphWidth,
  remoteLaneColor,
  type GraphRow,
  type LineStyle,
  type RemoteHistoryLanes,
} from "./types";

export const DOT_Y = 48;
export const DOT_RADIUS = 5.5;
export const RING_RADIUS = 8;

export type RailShape =
  | { kind: "line"; d: string; color: string; variant: "graph" | "remote" | "worktree" }
  | { kind: "dot"; cx: number; cy: number; color: string }
  | { kind: "ring"; cx: number; cy: number; color: string }
  | { kind: "tip"; cx: number; cy: number; color: string };

export interface RailInput {
  row: GraphRow;
  laneCount: number;
  lineStyle: LineStyle;
  hash: string;
  parents: readonly string[];
  remote: RemoteHistoryLanes;
  rowIndex: number;
  headRowIndex: number | null;
  worktreeX: number;
  showWorktreeLine: boolean;
}

export interface RailDrawing {
  width: number;
  shapes: RailShape[];
}

export const laneX = (index: number) => 10 + LANE_SPACING * index;

const straight = (x1: number, y1: number, x2: number, y2: number) => `M ${x1} ${y1} L ${x2} ${y2}`;

export function railDrawing(input: RailInput): RailDrawing {
  const { row, remote, lineStyle, hash } = input;
  const localWidth = localGraphWidth(input.laneCount);
  const width = localWidth + REMOTE_LANE_SPACING * remote.remoteLanes.length;
  const remoteX = (lane: number) => localWidth - 10 + REMOTE_LANE_SPACING * lane;
  const h = laneX(row.currentLaneIndex);
  const shapes: RailShape[] = [];
  const line = (d: string, color: string, variant: "graph" | "remote" = "graph") => shapes.push({ kind: "line", d, color, variant });
  const downCurve = (x: number, x2: number) =>
    x === x2 || lineStyle === "straight" ? straight(x, DOT_Y, x2, 100) : `M ${x} 48 C ${x} 65, ${x2} 82, ${x2} 100`;

  const worktreeDrawn =
    input.showWorktreeLine && input.headRowIndex !== null && input.rowIndex <= input.headRowIndex;
  const isHeadRow = input.headRowIndex !== null && input.rowIndex === input.headRowIndex;
  if (worktreeDrawn) {
    const d = isHeadRow ? straight(input.worktreeX, 0, h, DOT_Y) : straight(input.worktreeX, 0, input.worktreeX, 100);
    shapes.push({ kind: "line", d, color: "var(--mlq-green)", variant: "worktree" });
  }

  const remoteLane = remote.remoteLaneByHash.get(hash);
  const afterIndex = new Map<string, number>();
  row.lanesAfter.forEach((lane, index) => {
    if (!afterIndex.has(lane.hash)) afterIndex.set(lane.hash, index);
  });

  row.lanesBefore.forEach((lane, index) => {
    const x = laneX(index);
    const color = graphColor(lane.colorIndex);
    if (lane.reserved) return;
    if (index === row.currentLaneIndex) {
      const openedHere = lane.startAtHash === hash;
      const worktreeJoins = isHeadRow && worktreeDrawn && lane.isCurrentBranch === true;
      if (!openedHere && !worktreeJoins) line(straight(x, 0, x, DOT_Y), color);
      return;
    }
    const target = afterIndex.get(lane.hash);
    if (target === undefined) {
      if (remoteLane !== undefined) return;
      if (lane.isBranchConnector && lane.connectorTargetHash === hash) {
        line(straight(x, 0, h, DOT_Y), color);
      } else {
        line(lineStyle === "straight" ? straight(x, 0, h, DOT_Y) : `M ${x} 0 C ${x} 22, ${h} 30, ${h} 48`, color);
      }
      return;
    }
    const x2 = laneX(target);
    line(x === x2 || lineStyle === "straight" ? straight(x, 0, x2, 100) : `M ${x} 0 C ${x} 28, ${x2} 72, ${x2} 100`, color);
  });

  // Remote lines on their way to a parent further down cross this row.
  for (const passing of remote.passingLanes.get(hash) ?? []) {
    const x = remoteX(passing);
    line(straight(x, 0, x, 100), remoteLaneColor(passing), "remote");
  }

  if (remoteLane !== undefined) {
    const x = remoteX(remoteLane);
    const color = remoteLaneColor(remoteLane);
    const isHead = remote.remoteHeadHashes.has(hash);
    if (isHead || remote.remotePendingChildHashes.has(hash)) line(straight(x, 0, x, DOT_Y), color, "remote");
    if (isHead) shapes.push({ kind: "tip", cx: x, cy: 8, color });
    for (const parent of input.parents) {
      const parentLane = remote.remoteLaneByHash.get(parent);
      if (parentLane !== undefined) {
        line(downCurve(x, remoteX(parentLane)), color, "remote");
      } else if (remote.boundaryHashes.has(parent)) {
        line(straight(x, DOT_Y, x, 100), color, "remote");
      }
    }
    shapes.push({ kind: "dot", cx: x, cy: DOT_Y, color });
    if (input.parents.length > 1) shapes.push({ kind: "ring", cx: x, cy: DOT_Y, color });
    return { width, shapes };
  }

  const color = graphColor(row.currentColorIndex);
  for (const edge of remote.boundaryEdges) {
    if (edge.boundaryHash === hash) line(straight(remoteX(edge.laneIndex), 0, h, DOT_Y), remoteLaneColor(edge.laneIndex), "remote");
  }
  for (const parentLane of row.parentLanes) {
    let target = row.lanesAfter.findIndex(
      (lane) => lane.isBranchConnector && lane.connectorSourceHash === hash && lane.connectorTargetHash === parentLane.hash,
    );
    if (target < 0) target = row.lanesAfter.findIndex((lane) => !lane.isBranchConnector && lane.hash === parentLane.hash);
    if (target < 0) continue;
    line(downCurve(h, laneX(target)), color);
  }
  shapes.push({ kind: "dot", cx: h, cy: DOT_Y, color });
  if (row.parentLanes.length > 1) shapes.push({ kind: "ring", cx: h, cy: DOT_Y, color });
  return { width, shapes };
}
