import { describe, expect, it } from "vitest";
import { computeRemoteHistoryLanes, graphColor, layoutCommitGraph, remoteLaneColor, type GraphEntry } from "./layout";
import { railDrawing, type RailShape } from "./rail";

// Whole histories drawn row by row, checked the way the eye reads the graph: every line that
// leaves the bottom of a row goes on at the top of the next one, and nothing starts at a row's
// top that the row above did not bring down (a remote branch's tip marker starts its own line).

const commit = (hash: string, parents: string[] = [], refs: string[] = []): GraphEntry => ({ hash, parents, refs });

interface Drawn {
  hash: string;
  lines: string[];
  /** x positions where lines meet the row's top and bottom edges (worktree line aside). */
  top: number[];
  bottom: number[];
  shapes: RailShape[];
}

function endpoints(d: string) {
  const numbers = (d.match(/-?\d+(?:\.\d+)?/g) ?? []).map(Number);
  return { x1: numbers[0], y1: numbers[1], x2: numbers[numbers.length - 2], y2: numbers[numbers.length - 1] };
}

function drawHistory(history: GraphEntry[], currentBranch: string, remoteNames: string[], headRow: number | null = null) {
  const remote = computeRemoteHistoryLanes(history, currentBranch, null, remoteNames);
  const layout = layoutCommitGraph(history, { colorMode: "lane", currentBranch, remoteNames }, remote.remoteOnlyHashes);
  const rows: Drawn[] = history.map((entry, index) => {
    const { shapes } = railDrawing({
      row: layout.rows[index],
      laneCount: layout.laneCount,
      lineStyle: "straight",
      hash: entry.hash,
      parents: entry.parents,
      remote,
      rowIndex: index,
      headRowIndex: headRow,
      worktreeX: 10,
      showWorktreeLine: headRow !== null,
    });
    const top = new Set<number>();
    const bottom = new Set<number>();
    const lines: string[] = [];
    for (const shape of shapes) {
      if (shape.kind !== "line") continue;
      lines.push(`${shape.variant} ${shape.color} ${shape.d}`);
      if (shape.variant === "worktree") continue;
      const { x1, y1, x2, y2 } = endpoints(shape.d);
      if (y1 === 0) top.add(x1);
      if (y2 === 100) bottom.add(x2);
    }
    const sorted = (xs: Set<number>) => [...xs].sort((a, b) => a - b);
    return { hash: entry.hash, lines, top: sorted(top), bottom: sorted(bottom), shapes };
  });
  return { rows, layout, remote };
}

/** Rows whose top edge does not match the bottom edge of the row above (tip markers start lines). */
function breaks(rows: Drawn[]): string[] {
  const found: string[] = [];
  rows.forEach((row, index) => {
    const above = index === 0 ? [] : rows[index - 1].bottom;
    const tips = row.shapes.flatMap((shape) => (shape.kind === "tip" ? [shape.cx] : []));
    const top = row.top.filter((x) => !tips.includes(x) || above.includes(x));
    if (above.join() !== top.join()) found.push(`${row.hash}: above ends at [${above.join()}], top starts at [${top.join()}]`);
  });
  const last = rows[rows.length - 1];
  if (last && last.bottom.length > 0) found.push(`${last.hash}: lines leave the last row at [${last.bottom.join()}]`);
  return found;
}

// Remote branches newer than HEAD: origin/main is three commits ahead of main, and
// origin/feature has two commits on top of the merge below HEAD; HEAD's own row comes after
// all five. Below HEAD, a merge of a side branch.
const remoteAhead = [
  commit("R3", ["R2"], ["origin/main"]),
  commit("R2", ["R1"]),
  commit("R1", ["H"]),
  commit("P2", ["P1"], ["origin/feature"]),
  commit("P1", ["M"]),
  commit("H", ["M"], ["HEAD -> main"]),
  commit("M", ["B", "S"]),
  commit("S", ["B"], ["side"]),
  commit("B", ["A"]),
  commit("A"),
];

// A feature branch that merged main's tip into itself, above that tip.
const mainMergedIntoFeature = [
  commit("F2", ["FM"], ["feature"]),
  commit("FM", ["F1", "T"]),
  commit("F1", ["A"]),
  commit("T", ["A"], ["HEAD -> main"]),
  commit("A"),
];

describe("commit graph drawn row by row", () => {
  it.each([
    ["remote branches newer than HEAD", remoteAhead],
    ["a feature that merged the current branch's tip", mainMergedIntoFeature],
    [
      "two remote branches that share commits",
      [
        commit("Q2", ["Q1"], ["origin/review"]),
        commit("Q1", ["R1"]),
        commit("R2", ["R1"], ["origin/main"]),
        commit("R1", ["H"]),
        commit("L", ["H"], ["local-topic"]),
        commit("H", ["A"], ["HEAD -> main"]),
        commit("A"),
      ],
    ],
  ])("has no broken or dangling line with %s", (_name, history) => {
    expect(breaks(drawHistory(history, "main", ["origin"]).rows)).toEqual([]);
  });

  it.each([
    ["without a current branch", "", [commit("X", ["P"]), commit("Y", ["P"]), commit("P")], "Y", ["P", "Y"]],
    [
      "beside the current branch and a running side lane",
      "main",
      [commit("F", ["A"], ["feature"]), commit("G", ["A"], ["other"]), commit("T", ["A"], ["HEAD -> main"]), commit("A")],
      "G",
      ["T", "A", "G"],
    ],
  ])("opens a new branch tip's lane right of the lanes already running, %s", (_name, current, history, hash, expected) => {
    const { rows, layout } = drawHistory(history, current, []);
    const row = history.findIndex((entry) => entry.hash === hash);
    expect(layout.rows[row].lanesBefore.map((lane) => lane.hash)).toEqual(expected);
    expect(layout.rows[row].lanesBefore.slice(0, -1)).toEqual(layout.rows[row - 1].lanesAfter);
    expect(breaks(rows)).toEqual([]);
  });

  it("carries a remote branch's line through the rows between its commit and the local parent", () => {
    const { rows, remote } = drawHistory(remoteAhead, "main", ["origin"]);
    // origin/feature sorts first: lane 0 (x 46, cyan); origin/main is lane 1 (x 70).
    expect(remote.remoteLanes.map((lane) => lane.ref)).toEqual(["origin/feature", "origin/main"]);
    const main = remoteLaneColor(1);
    const feature = remoteLaneColor(0);
    const byHash = Object.fromEntries(rows.map((row) => [row.hash, row.lines]));
    expect(byHash.P2).toContain(`remote ${main} M 70 0 L 70 100`);
    expect(byHash.P1).toContain(`remote ${main} M 70 0 L 70 100`);
    expect(byHash.H).toContain(`remote ${main} M 70 0 L 10 48`);
    expect(byHash.H).toContain(`remote ${feature} M 46 0 L 46 100`);
    expect(byHash.M).toContain(`remote ${feature} M 46 0 L 10 48`);
    // Rows outside a remote line's way do not carry it.
    expect(byHash.R2.filter((line) => line.includes(" 46 "))).toEqual([]);
    expect(byHash.B.filter((line) => line.startsWith("remote"))).toEqual([]);
  });

  it("keeps HEAD in the first column under newer remote commits, so the working-tree line runs straight down it", () => {
    const headRow = remoteAhead.findIndex((entry) => entry.hash === "H");
    const { rows, layout } = drawHistory(remoteAhead, "main", ["origin"], headRow);
    expect(layout.rows[headRow].currentLaneIndex).toBe(0);
    const worktree = rows.map((row) => row.lines.filter((line) => line.startsWith("worktree")));
    expect(worktree.slice(0, headRow)).toEqual(Array(headRow).fill(["worktree var(--mlq-green) M 10 0 L 10 100"]));
    expect(worktree[headRow]).toEqual(["worktree var(--mlq-green) M 10 0 L 10 48"]);
    expect(worktree.slice(headRow + 1).flat()).toEqual([]);
    // No local line shares the working-tree line's column above HEAD.
    const localAbove = rows.slice(0, headRow).flatMap((row) => row.lines.filter((line) => line.startsWith("graph") && / 10 /.test(line)));
    expect(localAbove).toEqual([]);
  });

  it("joins a merge's later parent that is the current branch's tip through a connector column", () => {
    const { rows, layout } = drawHistory(mainMergedIntoFeature, "main", []);
    const merge = layout.rows[1];
    expect(merge.lanesAfter.map((lane) => lane.hash)).toEqual(["T", "F1", "branch-connector:FM:T"]);
    expect(merge.lanesAfter[2]).toMatchObject({ isBranchConnector: true, connectorSourceHash: "FM", connectorTargetHash: "T" });
    const feature = graphColor(1);
    expect(rows[1].lines).toEqual([`graph ${feature} M 28 0 L 28 48`, `graph ${feature} M 28 48 L 28 100`, `graph ${feature} M 28 48 L 46 100`]);
    expect(rows[2].lines).toContain(`graph ${feature} M 46 0 L 46 100`);
    expect(rows[3].lines).toContain(`graph ${feature} M 46 0 L 10 48`);
    expect(layout.rows[3].lanesAfter.some((lane) => lane.isBranchConnector)).toBe(false);
  });
});
