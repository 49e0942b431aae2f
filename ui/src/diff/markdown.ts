// The merged Markdown document of the rendered view: the newer text with the
// removed lines put back where they were, each line marked.

import { isHunkHeader, textLines, type DiffContents } from "./parse";

export type LineMark = "added" | "removed" | "context";

export interface MergedMarkdown {
  text: string;
  /** The mark of each line of `text`, line 1 first. */
  marks: LineMark[];
}

export function buildMergedMarkdown(rawDiff: string, contents: DiffContents | null | undefined): MergedMarkdown {
  const before = contents?.before ?? null;
  const after = contents?.after ?? null;
  const base = textLines(after ?? before ?? "");
  if (after === null || before === null) {
    const mark: LineMark = after === null ? (before === null ? "context" : "removed") : "added";
    return { text: base.join("\n"), marks: base.map(() => mark) };
  }

  const removedAt = new Map<number, string[]>();
  const added = new Set<number>();
  let position = 1;
  let inHunk = false;
  for (const line of textLines(rawDiff)) {
    if (isHunkHeader(line)) {
      const start = /\+(\d+)/.exec(line.slice(line.indexOf(" +")));
      position = Math.max(1, Number(start?.[1] ?? 1));
      inHunk = true;
      continue;
    }
    if (line.startsWith("diff --git ")) {
      inHunk = false;
      continue;
    }
    if (!inHunk) continue;
    if (line.startsWith("-")) {
      const list = removedAt.get(position) ?? [];
      list.push(line.slice(1));
      removedAt.set(position, list);
    } else if (line.startsWith("+")) {
      added.add(position);
      position += 1;
    } else if (line.startsWith(" ")) {
      position += 1;
    }
  }

  const lines: string[] = [];
  const marks: LineMark[] = [];
  for (let line = 1; line <= base.length + 1; line += 1) {
    for (const text of removedAt.get(line) ?? []) {
      lines.push(text);
      marks.push("removed");
    }
    if (line <= base.length) {
      lines.push(base[line - 1]);
      marks.push(added.has(line) ? "added" : "context");
    }
  }
  return { text: lines.join("\n"), marks };
}

/** The mark of a block that covers the given lines (1-based, inclusive). */
export function blockMark(marks: readonly LineMark[], start: number, end: number): "changed" | "added" | "removed" | null {
  let hasAdded = false;
  let hasRemoved = false;
  for (let line = Math.max(1, start); line <= end && line <= marks.length; line += 1) {
    if (marks[line - 1] === "added") hasAdded = true;
    else if (marks[line - 1] === "removed") hasRemoved = true;
  }
  if (hasAdded && hasRemoved) return "changed";
  if (hasAdded) return "added";
  if (hasRemoved) return "removed";
  return null;
}
