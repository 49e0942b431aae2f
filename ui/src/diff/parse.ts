// Git's unified diff text turned into display rows. The backend hands the
// text over unchanged; all parsing, pairing and counting happens here.

import type { DiffContents } from "../shared/backend/clients";

export type { DiffContents };

export type DiffLayout = "split" | "unified";

export type DiffRow =
  | { kind: "hunk" | "meta"; text: string }
  | {
      kind: "context" | "removed" | "added" | "changed";
      leftNumber: number | null;
      rightNumber: number | null;
      leftText: string;
      rightText: string;
      patchLineIndexes: number[];
    };

export type LineRow = Extract<DiffRow, { leftText: string }>;

export interface ParsedDiff {
  rows: DiffRow[];
  additions: number;
  deletions: number;
}


export interface HunkLine {
  index: number;
  raw: string;
  kind: "added" | "removed" | "context" | "meta";
}

export interface HunkBlock {
  id: string;
  /** 0-based place of the hunk among the diff's hunks. */
  position: number;
  header: string;
  patch: string;
  parsed: ParsedDiff;
  lines: HunkLine[];
}

const HUNK_HEADER = /^@@ -\d+(?:,\d+)? \+\d+(?:,\d+)? @@/;
const HUNK_STARTS = /^@@ -(\d+)(?:,\d+)? \+(\d+)(?:,\d+)? @@/;
export const NO_NEWLINE = "\\ No newline at end of file";

/** The lines of a text: CR LF read as LF, no element for a final line break. */
export function textLines(text: string | null | undefined): string[] {
  if (!text) return [];
  const lines = text.replace(/\r\n/g, "\n").split("\n");
  if (lines[lines.length - 1] === "") lines.pop();
  return lines;
}

export function isHunkHeader(line: string): boolean {
  return HUNK_HEADER.test(line);
}

interface Pending {
  number: number;
  text: string;
  index: number;
}

export function parseUnifiedDiff(text: string, layout: DiffLayout): ParsedDiff {
  const rows: DiffRow[] = [];
  let additions = 0;
  let deletions = 0;
  let oldLine = 0;
  let newLine = 0;
  let state: "preamble" | "hunk" | "file-header" = "preamble";
  let removed: Pending[] = [];
  let added: Pending[] = [];

  const removedRow = (line: Pending): DiffRow => ({
    kind: "removed",
    leftNumber: line.number,
    rightNumber: null,
    leftText: line.text,
    rightText: "",
    patchLineIndexes: [line.index],
  });
  const addedRow = (line: Pending): DiffRow => ({
    kind: "added",
    leftNumber: null,
    rightNumber: line.number,
    leftText: "",
    rightText: line.text,
    patchLineIndexes: [line.index],
  });
  const flush = () => {
    if (layout === "unified") {
      rows.push(...removed.map(removedRow), ...added.map(addedRow));
    } else {
      const paired = Math.min(removed.length, added.length);
      for (let index = 0; index < paired; index += 1) {
        const left = removed[index];
        const right = added[index];
        rows.push({
          kind: "changed",
          leftNumber: left.number,
          rightNumber: right.number,
          leftText: left.text,
          rightText: right.text,
          patchLineIndexes: [left.index, right.index],
        });
      }
      rows.push(...removed.slice(paired).map(removedRow), ...added.slice(paired).map(addedRow));
    }
    removed = [];
    added = [];
  };

  textLines(text).forEach((line, index) => {
    const header = HUNK_STARTS.exec(line);
    if (header) {
      flush();
      oldLine = Number(header[1]);
      newLine = Number(header[2]);
      state = "hunk";
      rows.push({ kind: "hunk", text: line });
      return;
    }
    if (state === "preamble") {
      if (line.startsWith("Binary files ")) rows.push({ kind: "meta", text: line });
      return;
    }
    if (state === "file-header") {
      if (line.trim() !== "") rows.push({ kind: "meta", text: line });
      return;
    }
    if (line === NO_NEWLINE) {
      flush();
      rows.push({ kind: "meta", text: line });
    } else if (line.startsWith("diff --git ")) {
      flush();
      rows.push({ kind: "meta", text: line });
      state = "file-header";
    } else if (line.startsWith("-")) {
      removed.push({ number: oldLine, text: line.slice(1), index });
      oldLine += 1;
      deletions += 1;
    } else if (line.startsWith("+")) {
      added.push({ number: newLine, text: line.slice(1), index });
      newLine += 1;
      additions += 1;
    } else if (line.startsWith(" ")) {
      flush();
      const content = line.slice(1);
      rows.push({ kind: "context", leftNumber: oldLine, rightNumber: newLine, leftText: content, rightText: content, patchLineIndexes: [index] });
      oldLine += 1;
      newLine += 1;
    } else if (line.trim() !== "") {
      flush();
      rows.push({ kind: "meta", text: line });
    }
  });
  flush();
  return { rows, additions, deletions };
}

/** Both whole texts side by side, for a change without a textual diff. */
export function fullFileRows(contents: DiffContents | null | undefined): ParsedDiff {
  const before = contents?.before ?? null;
  const after = contents?.after ?? null;
  const oldLines = textLines(before);
  const newLines = textLines(after);
  const kind = before === null && after !== null ? "added" : after === null && before !== null ? "removed" : "context";
  const rows: DiffRow[] = [];
  const count = Math.max(oldLines.length, newLines.length);
  for (let index = 0; index < count; index += 1) {
    rows.push({
      kind,
      leftNumber: index < oldLines.length ? index + 1 : null,
      rightNumber: index < newLines.length ? index + 1 : null,
      leftText: oldLines[index] ?? "",
      rightText: newLines[index] ?? "",
      patchLineIndexes: [],
    });
  }
  return {
    rows,
    additions: kind === "added" ? newLines.length : 0,
    deletions: kind === "removed" ? oldLines.length : 0,
  };
}

function hunkLineKind(line: string): HunkLine["kind"] {
  if (line.startsWith("+")) return "added";
  if (line.startsWith("-")) return "removed";
  if (line.startsWith(" ")) return "context";
  return "meta";
}

/** One block per hunk, each a patch of its own that Git can apply. */
export function splitDiffHunks(text: string, layout: DiffLayout): HunkBlock[] {
  const lines = textLines(text);
  const starts = lines.flatMap((line, index) => (isHunkHeader(line) ? [index] : []));
  if (starts.length === 0) return [];
  const fileHeader = lines.slice(0, starts[0]);
  return starts.map((start, position) => {
    const end = starts[position + 1] ?? lines.length;
    const header = lines[start];
    const body = lines.slice(start + 1, end);
    const patch = [...fileHeader, header, ...body].join("\n") + "\n";
    const offset = fileHeader.length + 1;
    const parsed = parseUnifiedDiff(patch, layout);
    return {
      id: `${header}-${position}`,
      position,
      header,
      patch,
      parsed: {
        ...parsed,
        rows: parsed.rows.map((row) =>
          "patchLineIndexes" in row ? { ...row, patchLineIndexes: row.patchLineIndexes.map((index) => index - offset) } : row,
        ),
      },
      lines: body.map((raw, index) => ({ index, raw, kind: hunkLineKind(raw) })),
    };
  });
}

// Which views a file offers ---------------------------------------------------

export const PREVIEW_EXTENSIONS: ReadonlySet<string> = new Set([
  "png", "jpg", "jpeg", "jfif", "gif", "webp", "avif", "svg", "bmp", "ico", "pdf",
  "mp3", "wav", "ogg", "oga", "flac", "m4a", "aac", "opus", "mp4", "m4v", "webm", "ogv", "mov",
]);

/** The text after the last "." of the whole path, lower-cased; a path without "." whole. */
export function previewExtension(path: string): string {
  const dot = path.lastIndexOf(".");
  return (dot < 0 ? path : path.slice(dot + 1)).toLowerCase();
}

export function hasPreview(path: string | undefined | null): boolean {
  return !!path && PREVIEW_EXTENSIONS.has(previewExtension(path));
}

export function isMarkdownPath(path: string | undefined | null): boolean {
  return !!path && /\.(?:md|markdown|mdown)$/i.test(path);
}
