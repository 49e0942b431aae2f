import { describe, expect, it } from "vitest";
import { buildPartialHunkPatch, splitDiffHunks, type PatchDirection } from "./hunks";

const FILE_HEADER = "diff --git a/a.txt b/a.txt\nindex 1111111..2222222 100644\n--- a/a.txt\n+++ b/a.txt\n";

describe("splitDiffHunks", () => {
  it("splits two hunks and gives each the file header", () => {
    const diff = `${FILE_HEADER}@@ -1,2 +1,2 @@ fn\n-a\n+b\n c\n@@ -10 +10 @@\n-x\n+y\n`;
    const hunks = splitDiffHunks(diff);
    expect(hunks.map((hunk) => hunk.id)).toEqual(["@@ -1,2 +1,2 @@ fn-0", "@@ -10 +10 @@-1"]);
    expect(hunks[1].patch).toBe(`${FILE_HEADER}@@ -10 +10 @@\n-x\n+y\n`);
    expect(hunks[0].lines).toEqual([
      { index: 0, raw: "-a", kind: "removed" },
      { index: 1, raw: "+b", kind: "added" },
      { index: 2, raw: " c", kind: "context" },
    ]);
  });

  it("reads a marker line as meta", () => {
    const [hunk] = splitDiffHunks(`${FILE_HEADER}@@ -1 +1 @@\n-a\n+b\n\\ No newline at end of file\n`);
    expect(hunk.lines[2]).toEqual({ index: 2, raw: "\\ No newline at end of file", kind: "meta" });
  });

  it.each([
    ["an empty diff", ""],
    ["a binary diff", "diff --git a/x.png b/x.png\nBinary files a/x.png and b/x.png differ\n"],
    ["a line that only looks like a header", `${FILE_HEADER}@@ nonsense @@\n`],
  ])("offers no hunks for %s", (_name, diff) => {
    expect(splitDiffHunks(diff)).toEqual([]);
  });

  it("keeps the CR of CRLF lines", () => {
    const [hunk] = splitDiffHunks(`${FILE_HEADER}@@ -1,2 +1,2 @@\r\n-a\r\n+b\r\n c\r\n`);
    expect(hunk.header).toBe("@@ -1,2 +1,2 @@\r");
    expect(hunk.lines.map((line) => line.raw)).toEqual(["-a\r", "+b\r", " c\r"]);
    expect(hunk.patch).toBe(`${FILE_HEADER}@@ -1,2 +1,2 @@\r\n-a\r\n+b\r\n c\r\n`);
  });
});

function hunkOf(body: string, header = "@@ -1,3 +1,3 @@") {
  const [hunk] = splitDiffHunks(`${FILE_HEADER}${header}\n${body}`);
  return hunk;
}

interface Case {
  name: string;
  header?: string;
  body: string;
  selected: number[];
  direction: PatchDirection;
  expected: string | null;
}

const cases: Case[] = [
  {
    name: "one added line of a replacement, forward: the removed line stays as context",
    body: " a\n-b\n+B\n c\n",
    selected: [2],
    direction: "forward",
    expected: "@@ -1,3 +1,4 @@\n a\n b\n+B\n c\n",
  },
  {
    name: "one removed line of a replacement, forward: the added line is dropped",
    body: " a\n-b\n+B\n c\n",
    selected: [1],
    direction: "forward",
    expected: "@@ -1,3 +1,2 @@\n a\n-b\n c\n",
  },
  {
    name: "one of two added lines, reverse: the other stays as context",
    header: "@@ -1,2 +1,4 @@",
    body: " a\n+x\n+y\n c\n",
    selected: [2],
    direction: "reverse",
    expected: "@@ -1,3 +1,4 @@\n a\n x\n+y\n c\n",
  },
  {
    name: "a removed line, reverse: unselected added lines stay, unselected removed lines go",
    header: "@@ -1,4 +1,3 @@",
    body: " a\n-b\n-c\n+C\n d\n",
    selected: [1],
    direction: "reverse",
    expected: "@@ -1,4 +1,3 @@\n a\n-b\n C\n d\n",
  },
  {
    name: "only context lines selected",
    body: " a\n-b\n+B\n c\n",
    selected: [0, 3],
    direction: "forward",
    expected: null,
  },
  {
    name: "CRLF lines keep their CR",
    body: " a\r\n-b\r\n+B\r\n c\r\n",
    selected: [2],
    direction: "forward",
    expected: "@@ -1,3 +1,4 @@\n a\r\n b\r\n+B\r\n c\r\n",
  },
  {
    name: "the header's function context is kept",
    header: "@@ -4,3 +4,3 @@ int main()",
    body: " a\n-b\n+B\n c\n",
    selected: [1],
    direction: "forward",
    expected: "@@ -4,3 +4,2 @@ int main()\n a\n-b\n c\n",
  },
  {
    name: "a marker after a selected last line is kept",
    header: "@@ -1,2 +1,2 @@",
    body: " a\n-b\n\\ No newline at end of file\n+B\n\\ No newline at end of file\n",
    selected: [1, 3],
    direction: "forward",
    expected: "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+B\n\\ No newline at end of file\n",
  },
  {
    name: "a marker after a dropped line goes with it",
    header: "@@ -1,2 +1,2 @@",
    body: " a\n-b\n+c\n\\ No newline at end of file\n",
    selected: [1],
    direction: "forward",
    expected: "@@ -1,2 +1,1 @@\n a\n-b\n",
  },
  {
    name: "adding after a last line without newline adds that line back with one",
    header: "@@ -1,2 +1,3 @@",
    body: " a\n-b\n\\ No newline at end of file\n+b\n+c\n",
    selected: [4],
    direction: "forward",
    expected: "@@ -1,2 +1,3 @@\n a\n-b\n\\ No newline at end of file\n+b\n+c\n",
  },
  {
    name: "removing the other change keeps the marker of the matched side",
    header: "@@ -1,2 +1,2 @@",
    body: " a\n-b\n\\ No newline at end of file\n+c\n",
    selected: [1],
    direction: "forward",
    expected: "@@ -1,2 +1,1 @@\n a\n-b\n\\ No newline at end of file\n",
  },
  {
    name: "in a CRLF hunk, a last line without newline that gains one gets CRLF",
    header: "@@ -1,2 +1,3 @@",
    body: " a\r\n-b\n\\ No newline at end of file\n+b\r\n+c\r\n",
    selected: [4],
    direction: "forward",
    expected: "@@ -1,2 +1,3 @@\n a\r\n-b\n\\ No newline at end of file\n+b\r\n+c\r\n",
  },
  {
    name: "reverse, CRLF: a restored line without newline gets CRLF when kept lines follow",
    header: "@@ -1,2 +1,2 @@",
    body: " a\r\n-b\n\\ No newline at end of file\n+c\r\n",
    selected: [1],
    direction: "reverse",
    expected: "@@ -1,3 +1,2 @@\n a\r\n-b\r\n c\r\n",
  },
  {
    name: "reverse: a restored line without newline gets one when kept lines follow",
    header: "@@ -1,2 +1,2 @@",
    body: " a\n-b\n\\ No newline at end of file\n+c\n",
    selected: [1],
    direction: "reverse",
    expected: "@@ -1,3 +1,2 @@\n a\n-b\n c\n",
  },
  {
    name: "reverse: an added last line without newline that stays keeps its marker",
    header: "@@ -1,1 +1,3 @@",
    body: " a\n+b\n+c\n\\ No newline at end of file\n",
    selected: [1],
    direction: "reverse",
    expected: "@@ -1,2 +1,3 @@\n a\n+b\n c\n\\ No newline at end of file\n",
  },
  {
    name: "a side that was empty starts at line 1 once it has lines",
    header: "@@ -0,0 +1,2 @@",
    body: "+a\n+b\n",
    selected: [1],
    direction: "reverse",
    expected: "@@ -1,1 +1,2 @@\n a\n+b\n",
  },
];

describe("buildPartialHunkPatch", () => {
  it.each(cases)("$name", ({ header, body, selected, direction, expected }) => {
    const hunk = hunkOf(body, header);
    const patch = buildPartialHunkPatch(hunk, new Set(selected), direction);
    expect(patch).toBe(expected === null ? null : FILE_HEADER + expected);
  });

  it("gives no patch when the header cannot be read", () => {
    const hunk = { ...hunkOf("-b\n+B\n", "@@ -1 +1 @@"), header: "@@ -x +1 @@" };
    expect(buildPartialHunkPatch(hunk, new Set([0]), "forward")).toBeNull();
  });

  it("turns a part of a new file into a change of the file", () => {
    const diff = "diff --git a/n.txt b/n.txt\nnew file mode 100644\nindex 0000000..1111111\n--- /dev/null\n+++ b/n.txt\n@@ -0,0 +1,2 @@\n+a\n+b\n";
    const [hunk] = splitDiffHunks(diff);
    expect(buildPartialHunkPatch(hunk, new Set([1]), "reverse")).toBe(
      "diff --git a/n.txt b/n.txt\nindex 0000000..1111111\n--- a/n.txt\n+++ b/n.txt\n@@ -1,1 +1,2 @@\n a\n+b\n",
    );
    expect(buildPartialHunkPatch(hunk, new Set([0, 1]), "reverse")).toBe(
      "diff --git a/n.txt b/n.txt\nnew file mode 100644\nindex 0000000..1111111\n--- /dev/null\n+++ b/n.txt\n@@ -0,0 +1,2 @@\n+a\n+b\n",
    );
  });

  it("turns a part of a deleted file into a change of the file", () => {
    const diff = "diff --git a/d.txt b/d.txt\ndeleted file mode 100644\nindex 1111111..0000000\n--- a/d.txt\n+++ /dev/null\n@@ -1,2 +0,0 @@\n-a\n-b\n";
    const [hunk] = splitDiffHunks(diff);
    expect(buildPartialHunkPatch(hunk, new Set([0]), "forward")).toBe(
      "diff --git a/d.txt b/d.txt\nindex 1111111..0000000\n--- a/d.txt\n+++ b/d.txt\n@@ -1,2 +1,1 @@\n-a\n b\n",
    );
  });

  it("keeps a part of a new file with a quoted name under that name", () => {
    const diff = 'diff --git "a/x\\"y z" "b/x\\"y z"\nnew file mode 100644\nindex 0000000..1111111\n--- /dev/null\n+++ "b/x\\"y z"\n@@ -0,0 +1,2 @@\n+a\n+b\n';
    const [hunk] = splitDiffHunks(diff);
    expect(buildPartialHunkPatch(hunk, new Set([1]), "reverse")).toBe(
      'diff --git "a/x\\"y z" "b/x\\"y z"\nindex 0000000..1111111\n--- "a/x\\"y z"\t\n+++ "b/x\\"y z"\n@@ -1,1 +1,2 @@\n a\n+b\n',
    );
  });

  it("keeps a part of a file deleted on the target's side as a deletion, so reversing it recreates the file", () => {
    const diff = "diff --git a/d.txt b/d.txt\ndeleted file mode 100644\nindex 1111111..0000000\n--- a/d.txt\n+++ /dev/null\n@@ -1,2 +0,0 @@\n-a\n-b\n";
    const [hunk] = splitDiffHunks(diff);
    expect(buildPartialHunkPatch(hunk, new Set([1]), "reverse")).toBe(
      "diff --git a/d.txt b/d.txt\ndeleted file mode 100644\nindex 1111111..0000000\n--- a/d.txt\n+++ /dev/null\n@@ -1,1 +0,0 @@\n-b\n",
    );
  });

  it("changes only the content of a moved file in reverse, on its new path", () => {
    const diff =
      "diff --git a/old.txt b/new name.txt\nsimilarity index 90%\nrename from old.txt\nrename to new name.txt\nindex 1111111..2222222 100644\n--- a/old.txt\n+++ b/new name.txt\t\n@@ -1,2 +1,3 @@\n a\n+x\n+y\n b\n";
    const [hunk] = splitDiffHunks(diff);
    expect(buildPartialHunkPatch(hunk, new Set([1]), "reverse")).toBe(
      "diff --git a/new name.txt b/new name.txt\nindex 1111111..2222222 100644\n--- a/new name.txt\t\n+++ b/new name.txt\t\n@@ -1,3 +1,4 @@\n a\n+x\n y\n b\n",
    );
    expect(buildPartialHunkPatch(hunk, new Set([1]), "forward")).toBe(`${diff.slice(0, diff.indexOf("@@"))}@@ -1,2 +1,3 @@\n a\n+x\n b\n`);
  });

  it("gives the whole hunk when nothing is selected", () => {
    const hunk = hunkOf(" a\n-b\n+B\n c\n");
    expect(buildPartialHunkPatch(hunk, new Set(), "forward")).toBe(hunk.patch);
  });
});
