// @vitest-environment node
// The patches are handed to real Git the way the backend applies them
// (`git apply --recount [--cached] [--reverse] -`), and the index or the
// work tree is read back.

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createSandbox, type Sandbox } from "./gitSandbox";
import { buildPartialHunkPatch, splitDiffHunks, type HunkPatch } from "./hunks";

let box: Sandbox;

function git(args: string[], input?: string): string {
  return box.git(args, input);
}

function commitFile(content: string, path = "f.txt") {
  box.write(path, content);
  git(["add", "--", path]);
  git(["commit", "-q", "-m", "base"]);
}

/** The diff of `f.txt` (or the given paths) as the backend reads it. */
function diffOf(side: "staged" | "unstaged", paths = ["f.txt"]): string {
  return box.fileDiff(paths, side);
}

function onlyHunk(diff: string): HunkPatch {
  const hunks = splitDiffHunks(diff);
  expect(hunks).toHaveLength(1);
  return hunks[0];
}

/** Indexes of the body lines whose text (without the first character) is one of `texts`, by kind. */
function pick(hunk: HunkPatch, kind: "added" | "removed", ...texts: string[]): Set<number> {
  return new Set(hunk.lines.filter((line) => line.kind === kind && texts.includes(line.raw.slice(1))).map((line) => line.index));
}

function applyToIndex(patch: string | null, reverse = false) {
  expect(patch).not.toBeNull();
  box.apply(patch!, { cached: true, reverse });
}

const indexContent = () => git(["show", ":f.txt"]);

beforeEach(() => {
  box = createSandbox();
});

afterEach(() => {
  box.dispose();
});

describe("line patches applied by Git", () => {
  it("stages only the added line of a replacement: the index holds both lines", () => {
    commitFile("one\nA\nthree\n");
    box.write("f.txt", "one\nB\nthree\n");
    const hunk = onlyHunk(diffOf("unstaged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "B"), "forward"));
    expect(indexContent()).toBe("one\nA\nB\nthree\n");
  });

  it("stages only the removed line of a replacement: the index loses it and gains nothing", () => {
    commitFile("one\nA\nthree\n");
    box.write("f.txt", "one\nB\nthree\n");
    const hunk = onlyHunk(diffOf("unstaged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "removed", "A"), "forward"));
    expect(indexContent()).toBe("one\nthree\n");
  });

  it("stages one line of a CRLF file with its CR", () => {
    commitFile("one\r\ntwo\r\n");
    box.write("f.txt", "one\r\nnew\r\ntwo\r\nmore\r\n");
    const hunk = onlyHunk(diffOf("unstaged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "more\r"), "forward"));
    expect(indexContent()).toBe("one\r\ntwo\r\nmore\r\n");
  });

  it("stages a line added after a last line without newline", () => {
    commitFile("a\nb");
    box.write("f.txt", "a\nb\nc\nd");
    const hunk = onlyHunk(diffOf("unstaged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "c"), "forward"));
    expect(indexContent()).toBe("a\nb\nc\n");
  });

  it("stages the new last line without newline when it is selected", () => {
    commitFile("a\nb");
    box.write("f.txt", "a\nb\nc\nd");
    const hunk = onlyHunk(diffOf("unstaged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "d"), "forward"));
    expect(indexContent()).toBe("a\nb\nd");
  });

  it("unstages one of two staged added lines: the other stays staged", () => {
    commitFile("a\nz\n");
    box.write("f.txt", "a\nx\ny\nz\n");
    git(["add", "f.txt"]);
    const hunk = onlyHunk(diffOf("staged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "x"), "reverse"), true);
    expect(indexContent()).toBe("a\ny\nz\n");
  });

  it("unstages a staged removal of a last line without newline while an addition stays", () => {
    commitFile("a\nb");
    box.write("f.txt", "a\nc\n");
    git(["add", "f.txt"]);
    const hunk = onlyHunk(diffOf("staged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "removed", "b"), "reverse"), true);
    expect(indexContent()).toBe("a\nb\nc\n");
  });

  it("discards one line from the work tree and leaves the index alone", () => {
    commitFile("a\nz\n");
    box.write("f.txt", "a\nx\ny\nz\n");
    const hunk = onlyHunk(diffOf("unstaged"));
    const patch = buildPartialHunkPatch(hunk, pick(hunk, "added", "y"), "reverse");
    box.apply(patch!, { cached: false, reverse: true });
    expect(box.read("f.txt")).toBe("a\nx\nz\n");
    expect(indexContent()).toBe("a\nz\n");
  });

  it("unstages one line of a newly added file: the file stays staged with the other line", () => {
    git(["commit", "-q", "--allow-empty", "-m", "base"]);
    box.write("f.txt", "a\nb\n");
    git(["add", "f.txt"]);
    const hunk = onlyHunk(diffOf("staged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "b"), "reverse"), true);
    expect(indexContent()).toBe("a\n");
  });

  it("stages the removal of one line of a deleted file: the file stays with the other line", () => {
    commitFile("a\nb\n");
    box.remove("f.txt");
    const hunk = onlyHunk(diffOf("unstaged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "removed", "a"), "forward"));
    expect(indexContent()).toBe("b\n");
  });

  it("unstages a whole added file when every line is selected", () => {
    git(["commit", "-q", "--allow-empty", "-m", "base"]);
    box.write("f.txt", "a\nb\n");
    git(["add", "f.txt"]);
    const hunk = onlyHunk(diffOf("staged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "a", "b"), "reverse"), true);
    expect(git(["ls-files", "--", "f.txt"])).toBe("");
  });
});

/** The names of the index, in order. */
const indexNames = () => git(["ls-files", "-z"]).split("\0").filter(Boolean);

describe.each([
  ['comilla"doble.txt', "pinned"],
  ["barra\\invertida.txt", "pinned"],
  ["tab\tulador.txt", "pinned"],
  ["salto\nde línea.txt", "pinned"],
  ["con espacio.txt", "pinned"],
  ["canción.txt", "user"],
  ["canción.txt", "pinned"],
] as const)("some lines of a new or deleted file named %j (quotePath %s)", (name, quotePath) => {
  it("unstages one line of a staged new file: the file stays staged under its own name", () => {
    commitFile("x\n", "otro.txt");
    box.write(name, "a\nb\n");
    git(["add", "--", name]);
    const hunk = onlyHunk(box.fileDiff([name], "staged", quotePath));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "b"), "reverse"), true);
    expect(indexNames().sort()).toEqual([name, "otro.txt"].sort());
    expect(box.indexed(name)).toBe("a\n");
  });

  it("stages some lines of a new file: the index holds those lines under its own name", () => {
    commitFile("x\n", "otro.txt");
    box.write(name, "a\nb\nc\n");
    git(["add", "-N", "--", name]);
    const hunk = onlyHunk(box.fileDiff([name], "unstaged", quotePath));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "a", "c"), "forward"));
    expect(indexNames().sort()).toEqual([name, "otro.txt"].sort());
    expect(box.indexed(name)).toBe("a\nc\n");
  });

  it("stages the removal of one line of a deleted file: the rest stays under its own name", () => {
    commitFile("a\nb\n", name);
    box.remove(name);
    const hunk = onlyHunk(box.fileDiff([name], "unstaged", quotePath));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "removed", "a"), "forward"));
    expect(indexNames()).toEqual([name]);
    expect(box.indexed(name)).toBe("b\n");
  });

  it("unstages the removal of one line of a staged deletion: the index gets that line back", () => {
    commitFile("a\nb\n", name);
    git(["rm", "-q", "--", name]);
    const hunk = onlyHunk(box.fileDiff([name], "staged", quotePath));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "removed", "b"), "reverse"), true);
    expect(indexNames()).toEqual([name]);
    expect(box.indexed(name)).toBe("b\n");
  });
});

describe("some lines of a moved file", () => {
  const before = Array.from({ length: 10 }, (_, at) => `línea ${at} que viaja con el archivo\n`);
  const after = [...before.slice(0, 4), "nueva primera\n", ...before.slice(4, 8), "nueva segunda\n", ...before.slice(8)];

  it.each([
    ["viejo.txt", "nuevo.txt"],
    ['viejo "nombre".txt', "nuevo\tnombre.txt"],
    ["antes\\a.txt", "después con espacio.txt"],
  ])("unstaging one line of the staged move %j → %j keeps the move", (oldName, newName) => {
    commitFile(before.join(""), oldName);
    git(["mv", "--", oldName, newName]);
    box.write(newName, after.join(""));
    git(["add", "--", newName]);
    const diff = box.fileDiff([oldName, newName], "staged");
    expect(diff).toContain("\nrename from ");
    const hunk = onlyHunk(diff);
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "nueva segunda"), "reverse"), true);
    expect(indexNames()).toEqual([newName]);
    expect(box.indexed(newName)).toBe(after.filter((line) => line !== "nueva segunda\n").join(""));
  });

  it("discarding one line of a move in the work tree keeps the file where it is", () => {
    commitFile(before.join(""), "viejo.txt");
    box.remove("viejo.txt");
    box.write("nuevo.txt", after.join(""));
    git(["add", "-N", "--", "nuevo.txt"]);
    const diff = box.fileDiff(["viejo.txt", "nuevo.txt"], "unstaged");
    expect(diff).toContain("\nrename from ");
    const hunk = onlyHunk(diff);
    const patch = buildPartialHunkPatch(hunk, pick(hunk, "added", "nueva primera"), "reverse");
    box.apply(patch!, { cached: false, reverse: true });
    expect(box.read("viejo.txt")).toBeNull();
    expect(box.read("nuevo.txt")).toBe(after.filter((line) => line !== "nueva primera\n").join(""));
  });

  it("staging one line of a move in the work tree stages it on the new path", () => {
    commitFile(before.join(""), "viejo.txt");
    box.remove("viejo.txt");
    box.write("nuevo.txt", after.join(""));
    git(["add", "-N", "--", "nuevo.txt"]);
    const hunk = onlyHunk(box.fileDiff(["viejo.txt", "nuevo.txt"], "unstaged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "nueva primera"), "forward"));
    expect(indexNames()).toEqual(["nuevo.txt"]);
    expect(box.indexed("nuevo.txt")).toBe(after.filter((line) => line !== "nueva segunda\n").join(""));
  });
});

describe("discarding lines of a file deleted in the work tree", () => {
  it.each([
    ["one line", ["b"], "b\n"],
    ["two lines", ["a", "c"], "a\nc\n"],
    ["every line", ["a", "b", "c"], "a\nb\nc\n"],
  ])("brings back %s and leaves the index alone", (_name, chosen, expected) => {
    commitFile("a\nb\nc\n");
    box.remove("f.txt");
    const hunk = onlyHunk(diffOf("unstaged"));
    const patch = buildPartialHunkPatch(hunk, pick(hunk, "removed", ...chosen), "reverse");
    expect(patch).not.toBeNull();
    box.apply(patch!, { cached: false, reverse: true });
    expect(box.read("f.txt")).toBe(expected);
    expect(indexContent()).toBe("a\nb\nc\n");
  });
});

describe("a CRLF file whose last line had no newline", () => {
  it("stages a line added after that last line with CRLF endings", () => {
    commitFile("a\r\nb");
    box.write("f.txt", "a\r\nb\r\nc\r\n");
    const hunk = onlyHunk(diffOf("unstaged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "c\r"), "forward"));
    expect(indexContent()).toBe("a\r\nb\r\nc\r\n");
  });

  it("stages a new last line without newline after it: the old last line gets CRLF", () => {
    commitFile("a\r\nb");
    box.write("f.txt", "a\r\nb\r\nc");
    const hunk = onlyHunk(diffOf("unstaged"));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "c"), "forward"));
    expect(indexContent()).toBe("a\r\nb\r\nc");
  });

  it.each([
    ["unstaged", true],
    ["discarded", false],
  ])("its removal %s while an added line stays gives it back CRLF", (_name, cached) => {
    commitFile("a\r\nb");
    box.write("f.txt", "a\r\nc\r\n");
    if (cached) git(["add", "f.txt"]);
    const hunk = onlyHunk(diffOf(cached ? "staged" : "unstaged"));
    box.apply(buildPartialHunkPatch(hunk, pick(hunk, "removed", "b"), "reverse")!, { cached, reverse: true });
    expect(cached ? indexContent() : box.read("f.txt")).toBe("a\r\nb\r\nc\r\n");
  });
});
