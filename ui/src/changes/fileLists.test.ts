import { describe, expect, it } from "vitest";
import type { StatusEntry } from "../shared/repository";
import {
  buildFileTree,
  isStaged,
  isUnstaged,
  matchesSearch,
  statusLetter,
  workingTreeSplit,
  type TreeNode,
} from "./fileLists";

function entry(path: string, indexStatus: string, worktreeStatus: string, kind = "modified", oldPath: string | null = null): StatusEntry {
  return { path, oldPath, status: `${indexStatus}${worktreeStatus}`, indexStatus, worktreeStatus, kind };
}

describe("list membership", () => {
  it.each([
    ["staged only", entry("a", "M", "."), true, false],
    ["unstaged only", entry("a", ".", "M"), false, true],
    ["both", entry("a", "M", "M"), true, true],
    ["untracked", entry("a", "?", "?", "untracked"), false, true],
    ["blank work-tree status", entry("a", "A", " ", "added"), true, false],
    ["conflict kind", entry("a", "U", "U", "conflict"), false, false],
    ["index status U without conflict kind", entry("a", "U", "M"), false, true],
  ])("%s", (_name, file, staged, unstaged) => {
    expect(isStaged(file)).toBe(staged);
    expect(isUnstaged(file)).toBe(unstaged);
  });

  it("puts in the history view's split a file with both kinds of change in both lists, conflicts with the unstaged", () => {
    const files = [entry("a", "M", "M"), entry("b", "U", "U", "conflict"), entry("c", ".", "M"), entry("d", "A", ".", "added"), entry("e", "?", "?", "untracked")];
    const split = workingTreeSplit(files);
    expect(split.staged.map((file) => file.path)).toEqual(["a", "d"]);
    expect(split.other.map((file) => file.path)).toEqual(["a", "b", "c", "e"]);
  });
});

describe("status letters", () => {
  it.each([
    ["added", "A", "Añadido"],
    ["deleted", "D", "Eliminado"],
    ["renamed", "R", "Renombrado"],
    ["untracked", "?", "No seguido"],
    ["conflict", "U", "Conflicto"],
    ["modified", "M", "Modificado"],
    ["copied", "M", "Modificado"],
  ])("%s", (kind, letter, title) => {
    expect(statusLetter(kind)).toEqual({ letter, title });
  });
});

describe("search", () => {
  it.each([
    ["SRC/app", true],
    ["old", true],
    ["zzz", false],
    ["  ", true],
  ])("%s", (search, expected) => {
    expect(matchesSearch(entry("src/App.ts", "R", ".", "renamed", "lib/old.ts"), search)).toBe(expected);
  });
});

function shape(nodes: TreeNode[]): unknown[] {
  return nodes.map((node) => (node.type === "folder" ? { [node.name]: shape(node.children) } : node.name));
}

describe("file tree", () => {
  const files = [
    entry("zeta.txt", ".", "M"),
    entry("Árbol/b.txt", ".", "M"),
    entry("src/ui/deep/x.ts", ".", "M"),
    entry("alpha.txt", ".", "M"),
    entry("arbol/a.txt", ".", "M"),
    entry("win\\path.txt", ".", "M"),
  ];

  it("puts folders first and sorts ignoring case and accents", () => {
    expect(shape(buildFileTree(files))).toEqual([
      { arbol: ["a.txt"] },
      { Árbol: ["b.txt"] },
      { src: [{ ui: [{ deep: ["x.ts"] }] }] },
      { win: ["path.txt"] },
      "alpha.txt",
      "zeta.txt",
    ]);
  });

  it("merges single-folder chains with compact paths", () => {
    const tree = buildFileTree([entry("src/ui/deep/x.ts", ".", "M"), entry("src/ui/y.ts", ".", "M")], true);
    expect(shape(tree)).toEqual([{ "src/ui": [{ deep: ["x.ts"] }, "y.ts"] }]);
    expect(tree[0].type === "folder" && tree[0].path).toBe("src/ui");
  });
});

describe("file tree order against the collation", () => {
  const collator = new Intl.Collator("es", { sensitivity: "base", numeric: false });
  const reference = (left: string, right: string) => collator.compare(left, right) || (left < right ? -1 : left > right ? 1 : 0);
  // A fixed pseudo-random sequence, so a failure names the same names every run.
  function names(alphabet: string, count: number, seed: number): string[] {
    let state = seed;
    const next = () => (state = (state * 1103515245 + 12345) % 2147483648);
    return Array.from({ length: count }, () => Array.from({ length: 1 + (next() % 6) }, () => alphabet[next() % alphabet.length]).join(""));
  }

  it.each([
    ["plain ASCII names", "aAbBzZ019.-", 1],
    ["with accents, ñ and other signs", "aAáÁeéñNnoO0_9.- ~", 2],
    ["only digits and signs", "0129.-_", 3],
  ])("sorts %s as the collator does, each name once in a folder and as a file", (_name, alphabet, seed) => {
    const wanted = [...new Set(names(alphabet, 400, seed))];
    const tree = buildFileTree(wanted.flatMap((name) => [entry(`${name}/inside`, ".", "M"), entry(name, ".", "M")]));
    const sorted = [...wanted].sort(reference);
    expect(tree.map((node) => `${node.type}:${node.name}`)).toEqual([...sorted.map((name) => `folder:${name}`), ...sorted.map((name) => `file:${name}`)]);
  });
});
