import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import {
  computeBranchColors,
  computeRemoteHistoryLanes,
  countRemotePendingCommits,
  emptyRemoteHistoryLanes,
  graphColor,
  layoutCommitGraph,
  type GraphEntry,
  type GraphLane,
  type GraphRow,
  type LineStyle,
  type RemoteHistoryLanes,
} from "./layout";
import { DOT_RADIUS, RING_RADIUS, railDrawing, type RailShape } from "./rail";

const commit = (hash: string, parents: string[] = [], refs: string[] = []): GraphEntry => ({ hash, parents, refs });

function lines(shapes: RailShape[]) {
  return shapes.flatMap((shape) => (shape.kind === "line" ? [`${shape.variant} ${shape.color} ${shape.d}`] : []));
}

function marks(shapes: RailShape[]) {
  return shapes.flatMap((shape) => (shape.kind === "line" ? [] : [`${shape.kind} ${shape.cx},${shape.cy} ${shape.color}`]));
}

function drawAll(
  history: GraphEntry[],
  options: { colorMode: "branch" | "lane"; currentBranch: string; remoteNames?: string[]; upstream?: string | null },
  lineStyle: LineStyle = "curved",
) {
  const remoteNames = options.remoteNames ?? [];
  const remote = computeRemoteHistoryLanes(history, options.currentBranch, options.upstream ?? null, remoteNames);
  const layout = layoutCommitGraph(history, { colorMode: options.colorMode, currentBranch: options.currentBranch, remoteNames }, remote.remoteOnlyHashes);
  const drawings = layout.rows.map((row, index) =>
    railDrawing({
      row,
      laneCount: layout.laneCount,
      lineStyle,
      hash: history[index].hash,
      parents: history[index].parents,
      remote,
      rowIndex: index,
      headRowIndex: null,
      worktreeX: 10,
      showWorktreeLine: false,
    }),
  );
  return { remote, layout, drawings };
}

const G1 = graphColor(0);
const G2 = graphColor(1);
const CYAN = "var(--mlq-cyan)";

describe("graphColor", () => {
  it.each([
    [0, "var(--mlq-graph-1)"],
    [6, "var(--mlq-graph-7)"],
    [7, "var(--mlq-graph-1)"],
    [9, "var(--mlq-graph-3)"],
  ])("colour number %i is %s", (index, expected) => {
    expect(graphColor(index)).toBe(expected);
  });
});

describe("layoutCommitGraph", () => {
  it("gives an empty history no rows, one lane and 56 pixels", () => {
    const { layout, remote } = drawAll([], { colorMode: "branch", currentBranch: "main" });
    expect(layout).toEqual({ rows: [], laneCount: 1, graphWidth: 56 });
    expect(remote).toEqual(emptyRemoteHistoryLanes());
  });

  it("lays a linear history on lane 0 without an incoming line at the top or a parent line at the root", () => {
    const history = [commit("c3", ["c2"], ["HEAD -> main"]), commit("c2", ["c1"]), commit("c1")];
    const { layout, drawings } = drawAll(history, { colorMode: "lane", currentBranch: "main" });
    expect(layout.rows.map((row) => row.currentLaneIndex)).toEqual([0, 0, 0]);
    expect(layout.laneCount).toBe(1);
    expect(layout.graphWidth).toBe(56);
    expect(drawings.map((drawing) => lines(drawing.shapes))).toEqual([
      [`graph ${G1} M 10 48 L 10 100`],
      [`graph ${G1} M 10 0 L 10 48`, `graph ${G1} M 10 48 L 10 100`],
      [`graph ${G1} M 10 0 L 10 48`],
    ]);
    expect(drawings.every((drawing) => drawing.width === 56)).toBe(true);
  });

  it("keeps a side branch on its own column down to its fork (the worked example)", () => {
    const history = [commit("F2", ["F1"], ["feature"]), commit("F1", ["M"]), commit("M", ["R"], ["HEAD -> main"]), commit("R")];
    const { layout, drawings } = drawAll(history, { colorMode: "lane", currentBranch: "main" });
    const reservedM: GraphLane = { hash: "M", colorIndex: 0, startAtHash: "M", isCurrentBranch: true, reserved: true };
    const connector: GraphLane = {
      hash: "branch-connector:F1:M",
      colorIndex: 1,
      isBranchConnector: true,
      connectorSourceHash: "F1",
      connectorTargetHash: "M",
    };
    const expected: GraphRow[] = [
      {
        currentLaneIndex: 1,
        currentColorIndex: 1,
        lanesBefore: [reservedM, { hash: "F2", colorIndex: 1, startAtHash: "F2" }],
        lanesAfter: [reservedM, { hash: "F1", colorIndex: 1 }],
        parentLanes: [{ hash: "F1", colorIndex: 1 }],
      },
      {
        currentLaneIndex: 1,
        currentColorIndex: 1,
        lanesBefore: [reservedM, { hash: "F1", colorIndex: 1 }],
        lanesAfter: [reservedM, connector],
        parentLanes: [{ ...reservedM, hash: "M", colorIndex: 0, isCurrentBranch: true, reserved: true }],
      },
      {
        currentLaneIndex: 0,
        currentColorIndex: 0,
        lanesBefore: [{ ...reservedM, reserved: false }, connector],
        lanesAfter: [{ hash: "R", colorIndex: 0, isCurrentBranch: true, reserved: false }],
        parentLanes: [{ hash: "R", colorIndex: 0, isCurrentBranch: true, reserved: false }],
      },
      {
        currentLaneIndex: 0,
        currentColorIndex: 0,
        lanesBefore: [{ hash: "R", colorIndex: 0, isCurrentBranch: true, reserved: false }],
        lanesAfter: [],
        parentLanes: [],
      },
    ];
    expect(layout.rows).toEqual(expected);
    expect(layout.laneCount).toBe(2);
    expect(layout.graphWidth).toBe(56);
    expect(drawings.map((drawing) => lines(drawing.shapes))).toEqual([
      [`graph ${G2} M 28 48 L 28 100`],
      [`graph ${G2} M 28 0 L 28 48`, `graph ${G2} M 28 48 L 28 100`],
      [`graph ${G2} M 28 0 L 10 48`, `graph ${G1} M 10 48 L 10 100`],
      [`graph ${G1} M 10 0 L 10 48`],
    ]);
    expect(drawings.map((drawing) => marks(drawing.shapes))).toEqual([
      [`dot 28,48 ${G2}`],
      [`dot 28,48 ${G2}`],
      [`dot 10,48 ${G1}`],
      [`dot 10,48 ${G1}`],
    ]);
  });

  it("opens a lane for a merge's second parent and rings the merge", () => {
    const history = [commit("M", ["A", "B"], ["HEAD -> main"]), commit("B", ["A"]), commit("A")];
    const { layout, drawings } = drawAll(history, { colorMode: "lane", currentBranch: "main" });
    expect(layout.rows[0].lanesAfter.map((lane) => [lane.hash, lane.colorIndex])).toEqual([["A", 0], ["B", 1]]);
    expect(layout.rows[1].lanesAfter.map((lane) => lane.hash)).toEqual(["A", "branch-connector:B:A"]);
    expect(drawings.map((drawing) => lines(drawing.shapes))).toEqual([
      [`graph ${G1} M 10 48 L 10 100`, `graph ${G1} M 10 48 C 10 65, 28 82, 28 100`],
      [`graph ${G1} M 10 0 L 10 100`, `graph ${G2} M 28 0 L 28 48`, `graph ${G2} M 28 48 L 28 100`],
      [`graph ${G1} M 10 0 L 10 48`, `graph ${G2} M 28 0 L 10 48`],
    ]);
    expect(marks(drawings[0].shapes)).toEqual([`dot 10,48 ${G1}`, `ring 10,48 ${G1}`]);
  });

  it("draws straight lines in the straight style", () => {
    const history = [commit("M", ["A", "B"], ["HEAD -> main"]), commit("B", ["A"]), commit("A")];
    const { drawings } = drawAll(history, { colorMode: "lane", currentBranch: "main" }, "straight");
    expect(lines(drawings[0].shapes)).toEqual([`graph ${G1} M 10 48 L 10 100`, `graph ${G1} M 10 48 L 28 100`]);
  });

  it("moves a lane that waits for the same parent into the commit's column", () => {
    const history = [commit("X", ["Q"]), commit("Y", ["P"]), commit("Q", ["P"]), commit("P")];
    const { layout, drawings } = drawAll(history, { colorMode: "lane", currentBranch: "" });
    expect(layout.rows[2].lanesBefore.map((lane) => lane.hash)).toEqual(["Q", "P"]);
    expect(layout.rows[2].lanesAfter.map((lane) => [lane.hash, lane.colorIndex])).toEqual([["P", 1]]);
    expect(lines(drawings[2].shapes)).toEqual([
      `graph ${G1} M 10 0 L 10 48`,
      `graph ${G2} M 28 0 C 28 28, 10 72, 10 100`,
      `graph ${G1} M 10 48 L 10 100`,
    ]);
  });

  it("opens the HEAD commit's lane like any other on a detached HEAD", () => {
    const history = [commit("b", ["a"], ["HEAD"]), commit("a")];
    const { layout } = drawAll(history, { colorMode: "lane", currentBranch: "HEAD separado" });
    expect(layout.rows[0].lanesBefore).toEqual([{ hash: "b", colorIndex: 0, startAtHash: "b" }]);
  });

  it("hands out unused lane colours first and repeats after the seventh", () => {
    const history = ["a", "b", "c", "d", "e", "f", "g", "h", "i"].map((hash) => commit(hash));
    const { layout } = drawAll(history, { colorMode: "lane", currentBranch: "" });
    expect(layout.rows.map((row) => row.currentColorIndex)).toEqual([0, 1, 2, 3, 4, 5, 6, 0, 1]);
  });

  it("skips the reserved lane's colour when opening lanes", () => {
    const history = [commit("a"), commit("b"), commit("m", [], ["HEAD -> main"])];
    const { layout } = drawAll(history, { colorMode: "lane", currentBranch: "main" });
    expect(layout.rows.map((row) => [row.currentLaneIndex, row.currentColorIndex])).toEqual([[1, 1], [1, 2], [0, 0]]);
  });

  // The merge's second parent B lies on no branch's first-parent chain, so it
  // takes the lowest colour that no commit and no lane holds yet.
  it.each([
    ["a branch at main's tip, which colours no commit", [commit("M", ["A", "B"], ["HEAD -> main", "feature"]), commit("B", ["A"]), commit("A")], 1],
    [
      "a branch with a commit of its own",
      [commit("M", ["A", "B"], ["HEAD -> main"]), commit("B", ["A"]), commit("F", ["A"], ["feature"]), commit("A")],
      2,
    ],
    ["no branch but main", [commit("M", ["A", "B"], ["HEAD -> main"]), commit("B", ["A"]), commit("A")], 1],
  ])("in branch colours, gives a merge's second parent a colour unused by commits with %s", (_name, history, expected) => {
    const { layout } = drawAll(history, { colorMode: "branch", currentBranch: "main" });
    expect(layout.rows[0].parentLanes.map((lane) => [lane.hash, lane.colorIndex])).toEqual([["A", 0], ["B", expected]]);
    expect(layout.rows[1].currentColorIndex).toBe(expected);
  });
});

describe("computeBranchColors", () => {
  const history = [
    commit("D2", ["M2"], ["develop"]),
    commit("F1", ["M2"], ["feature"]),
    commit("M2", ["M1"], ["HEAD -> main", "origin/main"]),
    commit("M1"),
  ];

  it.each([
    ["main, develop and feature", history, "main", { D2: 1, F1: 2, M2: 0, M1: 0 }],
    ["master instead of main", [commit("b", ["a"], ["HEAD -> master"]), commit("a")], "master", { b: 0, a: 0 }],
    ["the current branch before the others", [commit("y", [], ["zeta"]), commit("x", [], ["alpha"])], "zeta", { y: 0, x: 1 }],
    ["a parent outside the history", [commit("t", ["gone"], ["topic"])], "", { t: 0, gone: 0 }],
    ["no branch references", [commit("a")], "main", {}],
  ])("colours %s", (_name, entries, current, expected) => {
    expect(Object.fromEntries(computeBranchColors(entries, current, ["origin"]))).toEqual(expected);
  });

  it("gives names past the seventh a colour from their name hash", () => {
    const names = ["b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"];
    const entries = names.map((name) => commit(name, [], [name]));
    const colors = computeBranchColors(entries, "", []);
    // "b8": hash = 98 * 31 + 56 = 3094, 3094 mod 5 = 4, colour 2 + 4.
    expect(names.map((name) => colors.get(name))).toEqual([0, 1, 2, 3, 4, 5, 6, 6]);
  });

  it("is used by the layout in branch mode", () => {
    const { layout } = drawAll(history, { colorMode: "branch", currentBranch: "main", remoteNames: ["origin"] });
    expect(layout.rows.map((row) => row.currentColorIndex)).toEqual([1, 2, 0, 0]);
  });
});

describe("remote-only lanes", () => {
  const history = [
    commit("R2", ["R1"], ["origin/main"]),
    commit("R1", ["L2"]),
    commit("L2", ["L1"], ["HEAD -> main"]),
    commit("L1"),
  ];

  it("puts commits that only a remote-tracking branch reaches into remote lane 0", () => {
    const { remote, layout, drawings } = drawAll(history, { colorMode: "lane", currentBranch: "main", remoteNames: ["origin"], upstream: "origin/main" });
    expect(remote.localHeadHash).toBe("L2");
    expect(remote.remoteLanes).toEqual([{ ref: "origin/main", colorIndex: 0, remoteOnlyHashes: new Set(["R2", "R1"]), headHashes: new Set(["R2"]) }]);
    expect(remote.remotePendingChildHashes).toEqual(new Set(["R1"]));
    expect(remote.boundaryHashes).toEqual(new Set(["L2"]));
    expect(remote.boundaryEdges).toEqual([{ childHash: "R1", boundaryHash: "L2", laneIndex: 0 }]);
    expect(layout.rows.map((row) => row.currentLaneIndex)).toEqual([-1, -1, 0, 0]);
    expect(drawings[0].width).toBe(80);
    expect(lines(drawings[0].shapes)).toEqual([`remote ${CYAN} M 46 0 L 46 48`, `remote ${CYAN} M 46 48 L 46 100`]);
    expect(marks(drawings[0].shapes)).toEqual([`tip 46,8 ${CYAN}`, `dot 46,48 ${CYAN}`]);
    expect(lines(drawings[1].shapes)).toEqual([`remote ${CYAN} M 46 0 L 46 48`, `remote ${CYAN} M 46 48 L 46 100`]);
    expect(lines(drawings[2].shapes)).toEqual([`remote ${CYAN} M 46 0 L 10 48`, `graph ${G1} M 10 48 L 10 100`]);
    expect(countRemotePendingCommits(history, "main", "origin/main", ["origin"])).toBe(2);
  });

  it.each([
    ["no current branch", "", "origin/main", 0],
    ["no upstream", "main", null, 0],
    ["an upstream with refs/remotes/ prefix", "main", "refs/remotes/origin/main", 2],
    ["an unknown upstream", "main", "origin/other", 0],
  ])("counts pending commits with %s", (_name, current, upstream, expected) => {
    expect(countRemotePendingCommits(history, current, upstream, ["origin"])).toBe(expected);
  });

  it("gives a remote branch without commits of its own no lane", () => {
    const merged = [commit("L2", ["L1"], ["HEAD -> main", "origin/main"]), commit("L1")];
    expect(computeRemoteHistoryLanes(merged, "main", null, ["origin"])).toEqual(emptyRemoteHistoryLanes("L2"));
  });

  it.each([
    ["the current branch's first local reference", [commit("T", ["H"], ["tag: main"]), commit("H", ["A"], ["feature", "main"]), commit("A", [], ["main"])], "H"],
    ["HEAD alone standing for the current branch", [commit("H", ["A"], ["HEAD"]), commit("A", [], ["other"])], "H"],
    ["no reference to the current branch", [commit("H", [], ["feature", "tag: v1"])], null],
  ])("without remote-tracking references answers no lane and, as the local head, %s", (_name, history, head) => {
    expect(computeRemoteHistoryLanes(history, "main", null, ["origin"])).toEqual(emptyRemoteHistoryLanes(head));
  });

  it("skips a remote's default-branch reference", () => {
    const withHead = [commit("R", ["L"], ["origin/HEAD"]), commit("L", [], ["HEAD -> main"])];
    expect(computeRemoteHistoryLanes(withHead, "main", null, ["origin"]).remoteLanes).toEqual([]);
  });
});

describe("railDrawing", () => {
  const lane = (hash: string, extra: Partial<GraphLane> = {}): GraphLane => ({ hash, colorIndex: 0, ...extra });
  const base = {
    laneCount: 2,
    lineStyle: "curved" as LineStyle,
    parents: [] as string[],
    remote: emptyRemoteHistoryLanes() as RemoteHistoryLanes,
    headRowIndex: null as number | null,
    worktreeX: 10,
    showWorktreeLine: false,
  };
  const row = (before: GraphLane[], after: GraphLane[], current = 0): GraphRow => ({
    currentLaneIndex: current,
    currentColorIndex: 0,
    lanesBefore: before,
    lanesAfter: after,
    parentLanes: [],
  });

  it.each([
    ["a lane that ends in the dot, curved", "curved", [`graph ${G1} M 10 0 L 10 48`, `graph ${G1} M 28 0 C 28 22, 10 30, 10 48`]],
    ["a lane that ends in the dot, straight", "straight", [`graph ${G1} M 10 0 L 10 48`, `graph ${G1} M 28 0 L 10 48`]],
  ])("draws %s", (_name, style, expected) => {
    const drawing = railDrawing({ ...base, lineStyle: style as LineStyle, row: row([lane("x"), lane("y")], []), hash: "x", rowIndex: 0 });
    expect(lines(drawing.shapes)).toEqual(expected);
  });

  it.each([
    ["HEAD's row", 2, [`worktree var(--mlq-green) M 10 0 L 10 48`]],
    ["a row above HEAD", 1, [`worktree var(--mlq-green) M 10 0 L 10 100`, `graph ${G1} M 10 0 L 10 48`]],
    ["a row below HEAD", 3, [`graph ${G1} M 10 0 L 10 48`]],
  ])("draws the worktree line in %s", (_name, rowIndex, expected) => {
    const drawing = railDrawing({
      ...base,
      row: row([lane("x", { isCurrentBranch: true })], []),
      hash: "x",
      rowIndex,
      headRowIndex: 2,
      showWorktreeLine: true,
    });
    expect(lines(drawing.shapes)).toEqual(expected);
  });

  it("leaves reserved lanes undrawn", () => {
    const drawing = railDrawing({ ...base, row: row([lane("m", { reserved: true }), lane("x")], [lane("m", { reserved: true })], 1), hash: "x", rowIndex: 0 });
    expect(lines(drawing.shapes)).toEqual([`graph ${G1} M 28 0 L 28 48`]);
  });
});

describe("graph marks", () => {
  // A mark is a box centred on its point, its outline drawn over the circle's
  // edge: 2 × radius + outline wide, the outline as its border.
  it.each([
    ["dot", DOT_RADIUS, 2, "var(--mlq-surface)"],
    ["tip", DOT_RADIUS, 2, "var(--graph-color)"],
    ["ring", RING_RADIUS, 1.5, "var(--graph-color)"],
  ])("sizes the %s from its radius and outline", (kind, radius, outline, outlineColor) => {
    const sheet = document.createElement("style");
    sheet.textContent = readFileSync(resolve(import.meta.dirname, "../history.css"), "utf8");
    document.head.append(sheet);
    const mark = document.createElement("span");
    mark.className = `graph-${kind}`;
    document.body.append(mark);
    const style = getComputedStyle(mark);
    expect([style.width, style.height, style.boxSizing]).toEqual([`${2 * radius + outline}px`, `${2 * radius + outline}px`, "border-box"]);
    // The style engine here does not expand a border that names a variable; read the rule as written.
    const rules = [...(sheet.sheet as CSSStyleSheet).cssRules] as CSSStyleRule[];
    const own = rules.find((rule) => rule.selectorText === `.graph-${kind}`);
    expect(own?.style.cssText).toContain(`border: ${outline}px solid ${outlineColor};`);
    mark.remove();
    sheet.remove();
  });
});
