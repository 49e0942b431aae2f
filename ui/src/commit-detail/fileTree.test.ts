import { describe, expect, it } from "vitest";
import { buildFileTree, countFiles, type ChangedFile, type TreeNode } from "./fileTree";

const file = (path: string, status = "M", oldPath: string | null = null): ChangedFile => ({ path, oldPath, status });

function shape(nodes: TreeNode[]): unknown[] {
  return nodes.map((node) => (node.kind === "file" ? node.name : { [`${node.name} (${node.path})`]: shape(node.children) }));
}

describe("buildFileTree", () => {
  it.each<[string, ChangedFile[], boolean, unknown[]]>([
    ["folders before files, names ignoring case and accents", [file("zeta.txt"), file("Beta/b.ts"), file("alfa.txt"), file("árbol/x")], false, [
      { "árbol (árbol)": ["x"] },
      { "Beta (Beta)": ["b.ts"] },
      "alfa.txt",
      "zeta.txt",
    ]],
    ["runs of separators of both kinds", [file("a//b\\c.txt")], false, [{ "a (a)": [{ "b (a/b)": ["c.txt"] }] }]],
    ["a chain of single folders, compacted", [file("src/ui/parts/a.ts"), file("src/ui/parts/b.ts")], true, [{ "src/ui/parts (src/ui/parts)": ["a.ts", "b.ts"] }]],
    ["a chain that forks, compacted only to the fork", [file("a/b/c.ts"), file("a/b/d/e.ts")], true, [{ "a/b (a/b)": [{ "d (a/b/d)": ["e.ts"] }, "c.ts"] }]],
    ["the same chain without compacting", [file("a/b/c.ts")], false, [{ "a (a)": [{ "b (a/b)": ["c.ts"] }] }]],
  ])("builds %s", (_name, files, compactPaths, expected) => {
    expect(shape(buildFileTree(files, compactPaths))).toEqual(expected);
  });

  it("keeps each file's record and counts the files below a folder", () => {
    const renamed = file("docs/new.md", "R", "docs/old.md");
    const [folder] = buildFileTree([renamed, file("docs/other.md")], false);
    expect(countFiles(folder)).toBe(2);
    expect(folder.kind === "folder" && folder.children[0]).toEqual({ kind: "file", name: "new.md", file: renamed });
  });
});
