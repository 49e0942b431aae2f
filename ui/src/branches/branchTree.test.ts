import { describe, expect, it } from "vitest";
import type { GitBranch } from "../shared/backend/clients/branches";
import { countsText, linkCandidates, localBranchRows, remoteBranchRows, remoteOf, splitRemoteName, type BranchRow } from "./branchTree";

const branch = (name: string, extra: Partial<GitBranch> = {}): GitBranch => ({ name, current: false, upstream: null, ahead: 0, behind: 0, ...extra });
const remote = (name: string) => ({ name, fetchUrl: `file:///${name}.git`, pushUrl: `file:///${name}.git` });

// A row as "kind depth label (count)" for compact comparisons.
const shape = (rows: BranchRow[]) =>
  rows.map((row) => {
    switch (row.kind) {
      case "folder":
        return `folder ${row.depth} ${row.label} (${row.count})`;
      case "remote":
        return `remote ${row.name} (${row.count})`;
      case "local":
        return `leaf ${row.depth} ${row.label}`;
      case "remote-branch":
        return `leaf ${row.depth} ${row.label} = ${row.name}`;
      case "empty-remote":
        return `empty ${row.remote}`;
    }
  });

describe("local branch tree", () => {
  it("puts folders first on every level, keeps letter case and ignores it and accents when sorting", () => {
    const rows = localBranchRows(["main", "feature/b", "Feature/x", "feature/a", "élan", "zeta", "feature/deep/c"].map((name) => branch(name)));
    expect(shape(rows)).toEqual([
      "folder 0 feature (3)",
      "folder 1 deep (1)",
      "leaf 2 c",
      "leaf 1 a",
      "leaf 1 b",
      "folder 0 Feature (1)",
      "leaf 1 x",
      "leaf 0 élan",
      "leaf 0 main",
      "leaf 0 zeta",
    ]);
  });

  it("leaves out what a collapsed folder holds", () => {
    const rows = localBranchRows([branch("feature/a"), branch("feature/b"), branch("main")], new Set(["local:feature/"]));
    expect(shape(rows)).toEqual(["folder 0 feature (2)", "leaf 0 main"]);
    expect(rows[0]).toMatchObject({ open: false });
  });
});

describe("remote branch tree", () => {
  it("places each name under the longest remote that prefixes it, folders and leaves mixed by name", () => {
    const rows = remoteBranchRows(
      ["origin/feature/login", "origin/main", "origin-mirror/x", "origin/HEAD-less/", "upstream/dev", "origin/alpha", "lonely"],
      [remote("origin-mirror"), remote("origin"), remote("empty")],
    );
    expect(shape(rows)).toEqual([
      "remote empty (0)",
      "empty empty",
      "remote origin (3)",
      "leaf 1 alpha = origin/alpha",
      "folder 1 feature (1)",
      "leaf 2 login = origin/feature/login",
      "leaf 1 main = origin/main",
      "remote origin-mirror (1)",
      "leaf 1 x = origin-mirror/x",
      "remote upstream (1)",
      "leaf 1 dev = upstream/dev",
    ]);
  });

  it("finds the remote by the longest prefix followed by a slash", () => {
    expect(remoteOf("origin-mirror/x", ["origin", "origin-mirror"])).toBe("origin-mirror");
    expect(remoteOf("origin/x", ["origin", "origin-mirror"])).toBe("origin");
    expect(remoteOf("originx/y", ["origin"])).toBeNull();
  });
});

describe("trees kept for a list", () => {
  const names = ["team/b/two", "Team/a", "team/b/one", "zeta", "alpha", "team/b/Ten", "team/b/9"];
  const folders = ["local:team/", "local:team/b/", "local:Team/"];

  it("give the rows of a fresh list whichever folders are closed, in any order of closing", () => {
    const branches = names.map((name) => branch(name));
    const closings = [[], [folders[1]], [folders[0]], [folders[1], folders[2]], [], folders];
    for (const closed of closings) {
      const collapsed = new Set(closed);
      expect(localBranchRows(branches, collapsed)).toEqual(localBranchRows(names.map((name) => branch(name)), collapsed));
    }
  });

  it("follow a new list and new remotes", () => {
    const first = ["origin/b", "origin/a"];
    const remotes = [remote("origin")];
    expect(shape(remoteBranchRows(first, remotes))).toEqual(["remote origin (2)", "leaf 1 a = origin/a", "leaf 1 b = origin/b"]);
    expect(shape(remoteBranchRows(first, [remote("origin"), remote("up")]))).toEqual([
      "remote origin (2)",
      "leaf 1 a = origin/a",
      "leaf 1 b = origin/b",
      "remote up (0)",
      "empty up",
    ]);
    expect(shape(localBranchRows([branch("one")]))).toEqual(["leaf 0 one"]);
    expect(shape(localBranchRows([branch("two")]))).toEqual(["leaf 0 two"]);
  });
});

describe("names and counts", () => {
  it.each([
    ["origin/main", { remote: "origin", branch: "main" }],
    ["origin/feature/a", { remote: "origin", branch: "feature/a" }],
    ["main", null],
    ["/main", null],
    ["origin/", null],
  ])("splits %s at its first slash", (name, expected) => {
    expect(splitRemoteName(name)).toEqual(expected);
  });

  it("offers for linking only remote-tracking names ending with a slash and the branch", () => {
    expect(linkCandidates("main", ["origin/main", "origin/domain", "up/main", "origin/main2"])).toEqual(["origin/main", "up/main"]);
  });

  it.each([
    [0, 0, ""],
    [2, 0, "↑ 2"],
    [0, 3, "↓ 3"],
    [1, 4, "↑ 1 · ↓ 4"],
  ])("shows ahead %i and behind %i as %j", (ahead, behind, text) => {
    expect(countsText({ ahead, behind })).toBe(text);
  });
});
