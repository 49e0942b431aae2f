// @vitest-environment node
// Random line selections, staged, unstaged and discarded through real
// `git apply` over CRLF files, last lines without newline, names Git
// quotes, moved, new and deleted files. What the index or the work tree
// then holds is checked against the content worked out from the two
// versions of the file alone. The draws are seeded, so every run is the same.

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createSandbox, type Sandbox } from "./gitSandbox";
import { buildPartialHunkPatch, splitDiffHunks } from "./hunks";
import { alignVersions, expectedContent, selectionKey, type ModelLine } from "./lineModel";

type Shape = "modified" | "new" | "deleted" | "moved";
type Action = "stage" | "unstage" | "discard";

const NAMES = [
  "plano.txt",
  'comilla"doble.txt',
  "barra\\invertida.txt",
  "tab\tulador.txt",
  "salto\nde línea.txt",
  "con espacio.txt",
  "canción.txt",
];

/** mulberry32: small, seeded, and the same on every machine. */
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let value = state;
    value = Math.imul(value ^ (value >>> 15), value | 1);
    value ^= value + Math.imul(value ^ (value >>> 7), value | 61);
    return ((value ^ (value >>> 14)) >>> 0) / 4294967296;
  };
}

function serialise(lines: readonly ModelLine[] | null): string | null {
  return lines === null ? null : lines.map((line) => line.text + line.eol).join("");
}

function withFinalNewline(lines: ModelLine[], final: boolean): ModelLine[] {
  if (!final) lines[lines.length - 1] = { ...lines[lines.length - 1], eol: "" };
  return lines;
}

/** Two versions of a file; every line text is unique, so the alignment is Git's. */
function versions(random: () => number, shape: Shape, eol: string): { before: ModelLine[] | null; after: ModelLine[] | null } {
  const long = shape === "moved";
  const count = (long ? 10 : 2) + Math.floor(random() * (long ? 6 : 10));
  const text = (tag: string, at: number) => (long ? `${tag} línea ${at} del texto que se mueve con el archivo` : `${tag}${at}`);
  const original = Array.from({ length: count }, (_, at) => ({ text: text("o", at), eol }));
  if (shape === "new") return { before: null, after: withFinalNewline(original.map((line) => ({ ...line, text: `n${line.text}` })), random() < 0.6) };
  const before = withFinalNewline(original.map((line) => ({ ...line })), random() < 0.6);
  if (shape === "deleted") return { before, after: null };
  const after: ModelLine[] = [];
  let added = 0;
  const insert = () => {
    while (random() < (long ? 0.12 : 0.25)) after.push({ text: text("n", added++), eol });
  };
  for (const line of original) {
    insert();
    if (random() < (long ? 0.9 : 0.7)) after.push({ ...line });
  }
  insert();
  while (after.length < 2) after.push({ text: text("n", added++), eol });
  const changed = withFinalNewline(after, random() < 0.6);
  if (serialise(changed) === serialise(before)) changed.splice(1, 0, { text: text("n", added++), eol });
  return { before, after: changed };
}

interface Case {
  shape: Shape;
  action: Action;
  eol: string;
  seed: number;
}

const cases: Case[] = [];
for (const shape of ["modified", "new", "deleted", "moved"] as const)
  for (const action of ["stage", "unstage", "discard"] as const)
    for (const eol of ["\n", "\r\n"])
      for (let draw = 0; draw < 4; draw += 1) cases.push({ shape, action, eol, seed: cases.length + 1 });

let box: Sandbox;

beforeEach(() => {
  box = createSandbox();
});

afterEach(() => {
  box.dispose();
});

/** Puts the two versions where the action finds them: committed, in the index and in the work tree. */
function prepare(shape: Shape, action: Action, oldName: string, newName: string, before: string | null, after: string | null) {
  box.write("otro.txt", "sin cambios\n");
  if (before !== null) box.write(oldName, before);
  box.git(["add", "-A"]);
  box.git(["commit", "-q", "-m", "base"]);
  if (shape === "moved") {
    if (action === "unstage") box.git(["mv", oldName, newName]);
    else box.remove(oldName);
  }
  if (after === null) {
    if (action === "unstage") box.git(["rm", "-q", "--", oldName]);
    else box.remove(oldName);
    return;
  }
  box.write(newName, after);
  if (action === "unstage") box.git(["add", "--", newName]);
  // A new or moved file shows in the unstaged diff once Git knows its path.
  else if (shape !== "modified") box.git(["add", "-N", "--", newName]);
}

describe("line patches against real git apply", () => {
  it.each(cases)("$shape file, $action, eol $eol, draw $seed", ({ shape, action, eol, seed }) => {
    const random = seeded(seed * 7919);
    const oldName = NAMES[Math.floor(random() * NAMES.length)];
    const newName = shape === "moved" ? NAMES.filter((name) => name !== oldName)[Math.floor(random() * (NAMES.length - 1))] : oldName;
    const quotePath = random() < 0.5 ? "pinned" : "user";
    const { before, after } = versions(random, shape, eol);
    prepare(shape, action, oldName, newName, serialise(before), serialise(after));

    const side = action === "unstage" ? "staged" : "unstaged";
    const diff = box.fileDiff(shape === "moved" ? [oldName, newName] : [newName], side, quotePath);
    if (shape === "moved") expect(diff).toContain("\nrename from ");
    const hunks = splitDiffHunks(diff);
    expect(hunks.length).toBeGreaterThan(0);
    const hunk = hunks[Math.floor(random() * hunks.length)];
    const changed = hunk.lines.filter((line) => line.kind === "added" || line.kind === "removed");
    const all = random() < 0.15;
    let chosen = changed.filter(() => all || random() < 0.5);
    if (chosen.length === 0) chosen = [changed[Math.floor(random() * changed.length)]];

    const direction = action === "stage" ? "forward" : "reverse";
    const selected = new Set(chosen.map((line) => selectionKey(line.kind as "added" | "removed", line.raw.slice(1).replace(/\r$/, ""))));
    const everyLine = chosen.length === changed.length;
    const expected =
      (shape === "new" && direction === "reverse" && everyLine) || (shape === "deleted" && direction === "forward" && everyLine)
        ? null
        : expectedContent(alignVersions(before ?? [], after ?? []), selected, direction, eol);

    const indexBefore = box.git(["ls-files", "-s", "-z"]);
    const patch = buildPartialHunkPatch(hunk, new Set(chosen.map((line) => line.index)), direction);
    expect(patch).not.toBeNull();
    box.apply(patch!, { cached: action !== "discard", reverse: direction === "reverse" });

    if (action === "discard") {
      expect(box.read(newName)).toBe(expected);
      expect(box.git(["ls-files", "-s", "-z"])).toBe(indexBefore);
    } else {
      // Staging lines of a moved file stages them on its new path; unstaging keeps the move.
      expect(box.indexed(newName)).toBe(expected);
      expect(box.read(newName)).toBe(serialise(after));
    }
    if (shape === "moved") {
      expect(box.read(oldName)).toBeNull();
      if (action !== "discard") expect(box.indexed(oldName)).toBeNull();
    }
  });
});
