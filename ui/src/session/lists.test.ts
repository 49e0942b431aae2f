import { describe, expect, it } from "vitest";
import { applyReading, emptyData, type RepositoryData } from "./lists";
import { sameValue } from "./sameValue";

describe("sameValue", () => {
  const shared = new Set(["a"]);
  it.each([
    ["equal texts", "a", "a", true],
    ["other texts", "a", "b", false],
    ["a number and its text", 1, "1", false],
    ["NaN", Number.NaN, Number.NaN, true],
    ["null and undefined", null, undefined, false],
    ["null and an object", null, {}, false],
    ["equal nested records", [{ name: "main", parents: ["a", "b"], upstream: null }], [{ name: "main", parents: ["a", "b"], upstream: null }], true],
    ["records in another order", [{ name: "a" }, { name: "b" }], [{ name: "b" }, { name: "a" }], false],
    ["a changed field deep inside", [{ refs: ["x", "y"] }], [{ refs: ["x", "z"] }], false],
    ["a longer list", ["a"], ["a", "b"], false],
    ["an undefined field and a missing one", { a: 1, b: undefined }, { a: 1, c: undefined }, false],
    ["one field more", { a: 1 }, { a: 1, b: 2 }, false],
    ["an array and a record with its indexes", ["a"], { 0: "a" }, false],
    ["two sets with one content", new Set(["a"]), new Set(["a"]), false],
    ["one set", shared, shared, true],
    ["two dates of one time", new Date(0), new Date(0), false],
  ])("%s: %j and %j are the same: %s", (_case, left, right, expected) => {
    expect(sameValue(left, right)).toBe(expected);
    expect(sameValue(right, left)).toBe(expected);
  });
});

describe("applyReading", () => {
  const branches = () => [
    { name: "main", current: true, upstream: "origin/main", ahead: 0, behind: 0 },
    { name: "dev", current: false, upstream: null, ahead: 1, behind: 0 },
  ];
  const shown: RepositoryData = { ...emptyData, firstLoad: false, branches: branches(), tags: [], failed: new Set(["stashes"]) };

  it("keeps the shown lists (and the failed set) that read the same, and takes the changed ones", () => {
    const changed = branches();
    changed[1].ahead = 2;
    const same = applyReading(shown, ["branches", "tags"], { values: { branches: branches(), tags: [] }, failed: new Set() });
    expect(same.branches).toBe(shown.branches);
    expect(same.tags).toBe(shown.tags);
    expect(same.failed).toBe(shown.failed);
    const next = applyReading(shown, ["branches", "stashes"], { values: { branches: changed, stashes: [] }, failed: new Set() });
    expect(next.branches).toBe(changed);
    expect(next.failed).toEqual(new Set());
  });

  it("empties a list that failed and keeps the history that failed", () => {
    const history = [{ hash: "a" }] as unknown as RepositoryData["history"];
    const next = applyReading({ ...shown, history }, ["branches", "history"], { values: {}, failed: new Set(["branches", "history"]) });
    expect(next.branches).toEqual([]);
    expect(next.history).toBe(history);
    expect(next.failed).toEqual(new Set(["stashes", "branches", "history"]));
  });
});
