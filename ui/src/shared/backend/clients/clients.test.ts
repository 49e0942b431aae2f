import { describe, expect, it } from "vitest";
import { readNames } from "./lists";
import { readStashes } from "./stashes";

describe("list answers", () => {
  it("reads stashes and skips records without reference", () => {
    expect(readStashes([{ reference: "stash@{0}", message: "" }, { reference: "", message: "x" }, "bad"])).toEqual([
      { reference: "stash@{0}", message: "" },
    ]);
  });

  it.each([
    ["plain names", ["a", "b"], ["name"], ["a", "b"]],
    ["records by their first non-empty field", [{ path: "", branch: "wt" }, { path: "/w/x" }], ["path", "branch"], ["wt", "/w/x"]],
    ["skips records without any field", [{ other: "x" }, 3, null], ["name"], []],
    ["an answer that is no list", { name: "a" }, ["name"], []],
  ])("reads names: %s", (_, value, fields, expected) => {
    expect(readNames(value, fields)).toEqual(expected);
  });
});
