import { describe, expect, it } from "vitest";
import type { StatusEntry } from "../shared/repository";
import { reviewPlaceAfter, type ReviewPlace } from "./reviewPlace";

// "M." staged only, ".M" unstaged only, "MM" both, "??" untracked.
function entry(path: string, codes: string): StatusEntry {
  const [indexStatus, worktreeStatus] = [codes[0], codes[1]];
  const kind = codes === "??" ? "untracked" : "modified";
  return { path, oldPath: null, status: codes, indexStatus, worktreeStatus, kind };
}
const files = (spec: Record<string, string>) => Object.entries(spec).map(([path, codes]) => entry(path, codes));
const place = (path: string, side: ReviewPlace["side"]): ReviewPlace => ({ path, oldPath: null, side });

describe("reviewPlaceAfter", () => {
  it.each([
    ["a hunk staged, the side still changed", place("b.txt", "unstaged"), { "a.txt": ".M", "b.txt": ".M" }, { "a.txt": ".M", "b.txt": "MM" }, undefined, place("b.txt", "unstaged")],
    ["the last hunk staged: the file on its other side", place("b.txt", "unstaged"), { "a.txt": ".M", "b.txt": ".M" }, { "a.txt": ".M", "b.txt": "M." }, undefined, place("b.txt", "staged")],
    ["a whole file staged: the side it went to", place("b.txt", "unstaged"), { "b.txt": "MM" }, { "b.txt": "M." }, "staged", place("b.txt", "staged")],
    ["a whole file unstaged: the side it went to", place("b.txt", "staged"), { "b.txt": "MM" }, { "b.txt": ".M" }, "unstaged", place("b.txt", "unstaged")],
    ["another file staged: the shown file stays", place("b.txt", "unstaged"), { "a.txt": ".M", "b.txt": ".M" }, { "a.txt": "M.", "b.txt": ".M" }, undefined, place("b.txt", "unstaged")],
    ["a discarded file: the one after it", place("b.txt", "unstaged"), { "a.txt": ".M", "b.txt": ".M", "c.txt": ".M" }, { "a.txt": ".M", "c.txt": ".M" }, undefined, place("c.txt", "unstaged")],
    ["the last file discarded: the one before it", place("c.txt", "unstaged"), { "a.txt": ".M", "b.txt": ".M", "c.txt": ".M" }, { "a.txt": ".M", "b.txt": ".M" }, undefined, place("b.txt", "unstaged")],
    ["next in the shown order, folders first", place("z/b.txt", "unstaged"), { "a.txt": ".M", "z/b.txt": ".M", "z/c.txt": ".M" }, { "a.txt": ".M", "z/c.txt": ".M" }, undefined, place("z/c.txt", "unstaged")],
    ["the list emptied: the first file of the other list", place("a.txt", "unstaged"), { "a.txt": ".M", "s.txt": "M." }, { "s.txt": "M." }, undefined, place("s.txt", "staged")],
    ["nothing left: the review closes", place("a.txt", "unstaged"), { "a.txt": ".M" }, {}, undefined, null],
  ] as const)("%s", (_, current, before, after, side, expected) => {
    expect(reviewPlaceAfter(current, files(before), files(after), { side })).toEqual(expected);
  });
});
