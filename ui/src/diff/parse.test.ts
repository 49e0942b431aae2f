import { describe, expect, it } from "vitest";
import { fullFileRows, hasPreview, isMarkdownPath, parseUnifiedDiff, splitDiffHunks, textLines, type DiffRow } from "./parse";

const header = ["diff --git a/f.txt b/f.txt", "index 1111111..2222222 100644", "--- a/f.txt", "+++ b/f.txt"];
const diff = (...lines: string[]) => [...header, ...lines].join("\n") + "\n";

const ctx = (left: number, right: number, text: string, index: number): DiffRow => ({
  kind: "context", leftNumber: left, rightNumber: right, leftText: text, rightText: text, patchLineIndexes: [index],
});
const del = (left: number, text: string, index: number): DiffRow => ({
  kind: "removed", leftNumber: left, rightNumber: null, leftText: text, rightText: "", patchLineIndexes: [index],
});
const add = (right: number, text: string, index: number): DiffRow => ({
  kind: "added", leftNumber: null, rightNumber: right, leftText: "", rightText: text, patchLineIndexes: [index],
});
const chg = (left: number, right: number, oldText: string, newText: string, indexes: number[]): DiffRow => ({
  kind: "changed", leftNumber: left, rightNumber: right, leftText: oldText, rightText: newText, patchLineIndexes: indexes,
});
const hunk = (text: string): DiffRow => ({ kind: "hunk", text });
const meta = (text: string): DiffRow => ({ kind: "meta", text });

describe("textLines", () => {
  it.each([
    ["", []],
    ["a", ["a"]],
    ["a\n", ["a"]],
    ["a\r\nb\r\n", ["a", "b"]],
    ["a\n\n", ["a", ""]],
  ])("splits %j", (text, expected) => {
    expect(textLines(text)).toEqual(expected);
  });
});

describe("parseUnifiedDiff", () => {
  it.each<[string, string, "split" | "unified", DiffRow[], number, number]>([
    [
      "three removed lines and one added, split",
      diff("@@ -1,4 +1,2 @@", " a", "-b", "-c", "-d", "+B"),
      "split",
      [hunk("@@ -1,4 +1,2 @@"), ctx(1, 1, "a", 5), chg(2, 2, "b", "B", [6, 9]), del(3, "c", 7), del(4, "d", 8)],
      1,
      3,
    ],
    [
      "three removed lines and one added, unified",
      diff("@@ -1,4 +1,2 @@", " a", "-b", "-c", "-d", "+B"),
      "unified",
      [hunk("@@ -1,4 +1,2 @@"), ctx(1, 1, "a", 5), del(2, "b", 6), del(3, "c", 7), del(4, "d", 8), add(2, "B", 9)],
      1,
      3,
    ],
    [
      "a missing final newline between removed and added lines",
      diff("@@ -3 +3 @@", "-old", "\\ No newline at end of file", "+new", "\\ No newline at end of file"),
      "split",
      [hunk("@@ -3 +3 @@"), del(3, "old", 5), meta("\\ No newline at end of file"), add(3, "new", 7), meta("\\ No newline at end of file")],
      1,
      1,
    ],
    [
      "a binary change without hunks",
      ["diff --git a/i.png b/i.png", "index 1..2 100644", "Binary files a/i.png and b/i.png differ"].join("\n"),
      "split",
      [meta("Binary files a/i.png and b/i.png differ")],
      0,
      0,
    ],
    [
      "a pure rename (header lines only)",
      ["diff --git a/a b/b", "similarity index 100%", "rename from a", "rename to b"].join("\n"),
      "split",
      [],
      0,
      0,
    ],
    [
      "two files: the second file's header becomes meta rows",
      diff("@@ -1 +1 @@", "-x", "+y", "diff --git a/g b/g", "index 3..4 100644", "--- a/g", "+++ b/g", "@@ -10,2 +10,2 @@", " k", "-l", "+m"),
      "split",
      [
        hunk("@@ -1 +1 @@"),
        chg(1, 1, "x", "y", [5, 6]),
        meta("diff --git a/g b/g"),
        meta("index 3..4 100644"),
        meta("--- a/g"),
        meta("+++ b/g"),
        hunk("@@ -10,2 +10,2 @@"),
        ctx(10, 10, "k", 12),
        chg(11, 11, "l", "m", [13, 14]),
      ],
      2,
      2,
    ],
    [
      "CRLF line ends, blank and unknown lines inside a hunk",
      "@@ -1,2 +1,2 @@\r\n a\r\n\r\nweird\r\n-b\r\n+c\r\n",
      "split",
      [hunk("@@ -1,2 +1,2 @@"), ctx(1, 1, "a", 1), meta("weird"), chg(2, 2, "b", "c", [4, 5])],
      1,
      1,
    ],
    ["text that is not a diff", "hello\nworld\n", "unified", [], 0, 0],
  ])("parses %s", (_name, text, layout, rows, additions, deletions) => {
    expect(parseUnifiedDiff(text, layout)).toEqual({ rows, additions, deletions });
  });
});

describe("fullFileRows", () => {
  it.each([
    [
      "an untracked file",
      { before: null, after: "a\nb\n" },
      { rows: [add(1, "a", 0), add(2, "b", 0)].map((row) => ({ ...row, patchLineIndexes: [] })), additions: 2, deletions: 0 },
    ],
    [
      "a deleted file",
      { before: "a\n", after: null },
      { rows: [{ ...del(1, "a", 0), patchLineIndexes: [] }], additions: 0, deletions: 1 },
    ],
    [
      "two texts of different length",
      { before: "a\nb\n", after: "a\n" },
      {
        rows: [
          { ...ctx(1, 1, "a", 0), patchLineIndexes: [] },
          { kind: "context", leftNumber: 2, rightNumber: null, leftText: "b", rightText: "", patchLineIndexes: [] },
        ],
        additions: 0,
        deletions: 0,
      },
    ],
    ["no texts", { before: null, after: null }, { rows: [], additions: 0, deletions: 0 }],
  ])("lays out %s", (_name, contents, expected) => {
    expect(fullFileRows(contents)).toEqual(expected);
  });
});

describe("splitDiffHunks", () => {
  const text = diff("@@ -1,2 +1,2 @@", " a", "-b", "+c", "@@ -9 +9 @@", "-y", "\\ No newline at end of file", "+z");

  it("makes one applicable patch per hunk with the file header", () => {
    const blocks = splitDiffHunks(text, "split");
    expect(blocks.map((block) => block.id)).toEqual(["@@ -1,2 +1,2 @@-0", "@@ -9 +9 @@-1"]);
    expect(blocks[0].patch).toBe([...header, "@@ -1,2 +1,2 @@", " a", "-b", "+c"].join("\n") + "\n");
    expect(blocks[1].patch).toBe([...header, "@@ -9 +9 @@", "-y", "\\ No newline at end of file", "+z"].join("\n") + "\n");
    expect(blocks[1].lines).toEqual([
      { index: 0, raw: "-y", kind: "removed" },
      { index: 1, raw: "\\ No newline at end of file", kind: "meta" },
      { index: 2, raw: "+z", kind: "added" },
    ]);
  });

  it("counts a block's line indexes from the line after its header", () => {
    const blocks = splitDiffHunks(text, "split");
    expect(blocks[0].parsed.rows).toEqual([hunk("@@ -1,2 +1,2 @@"), ctx(1, 1, "a", 0), chg(2, 2, "b", "c", [1, 2])]);
    expect(blocks[1].parsed.rows).toEqual([hunk("@@ -9 +9 @@"), del(9, "y", 0), meta("\\ No newline at end of file"), add(9, "z", 2)]);
  });

  it("finds no blocks in a diff without hunks", () => {
    expect(splitDiffHunks("Binary files a and b differ\n", "split")).toEqual([]);
  });
});

describe("view availability", () => {
  it.each([
    ["image.PNG", true],
    ["png", true],
    ["docs/file.pdf", true],
    ["notes.txt", false],
    ["archive.tiff", false],
  ])("%s offers a preview: %s", (path, expected) => {
    expect(hasPreview(path)).toBe(expected);
  });

  it.each([
    ["README.MARKDOWN", true],
    ["a.md", true],
    ["b.mdown", true],
    ["notes.txt", false],
  ])("%s is Markdown: %s", (path, expected) => {
    expect(isMarkdownPath(path)).toBe(expected);
  });
});
