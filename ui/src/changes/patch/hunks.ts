// Splits a one-file unified diff into hunks and turns a selection of lines of
// one hunk into a patch for `git apply --recount`.
//
// Lines are split on "\n" only: the "\r" of a CRLF file stays part of its
// line, so the patch matches the file byte for byte. "\ No newline at end of
// file" markers travel with the line they describe.

import { partialFileHeader } from "./fileHeader";

export type HunkLineKind = "added" | "removed" | "context" | "meta";

export interface HunkLine {
  /** 0-based position in the hunk's body (the lines after the header). */
  index: number;
  /** The line as it stands in the diff, first character included. */
  raw: string;
  kind: HunkLineKind;
}

export interface HunkPatch {
  /** The header line, "-" and the hunk's 0-based position in the file. */
  id: string;
  /** The "@@" line. */
  header: string;
  /** The file header and the whole hunk, each line ended by "\n". */
  patch: string;
  lines: HunkLine[];
}

/** Which direction the patch is applied in. */
export type PatchDirection = "forward" | "reverse";

const HEADER = /^@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@(.*)$/s;

function lineKind(raw: string): HunkLineKind {
  switch (raw[0]) {
    case "+":
      return "added";
    case "-":
      return "removed";
    case " ":
      return "context";
    default:
      return "meta";
  }
}

/** The hunks of a one-file diff; empty when it has no "@@" header. */
export function splitDiffHunks(diff: string): HunkPatch[] {
  const lines = diff.split("\n");
  if (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
  const starts: number[] = [];
  lines.forEach((line, index) => {
    if (HEADER.test(line)) starts.push(index);
  });
  if (starts.length === 0) return [];
  const fileHeader = lines.slice(0, starts[0]);
  return starts.map((start, position) => {
    const end = position + 1 < starts.length ? starts[position + 1] : lines.length;
    const header = lines[start];
    const body = lines.slice(start + 1, end);
    return {
      id: `${header}-${position}`,
      header,
      patch: [...fileHeader, header, ...body].join("\n") + "\n",
      lines: body.map((raw, index) => ({ index, raw, kind: lineKind(raw) })),
    };
  });
}

interface KeptLine {
  kind: "added" | "removed" | "context";
  text: string;
  /** The line is followed by a "\ No newline at end of file" marker. */
  noNewline: string | null;
}

function isNoNewlineMarker(line: HunkLine | undefined): boolean {
  return line !== undefined && line.kind === "meta" && line.raw.startsWith("\\");
}

/** Whether most lines of the hunk that end with a newline end with CRLF. */
function endsLinesWithCrlf(lines: readonly HunkLine[]): boolean {
  let crlf = 0;
  let lf = 0;
  lines.forEach((line, at) => {
    if (line.kind === "meta" || isNoNewlineMarker(lines[at + 1])) return;
    if (line.raw.endsWith("\r")) crlf += 1;
    else lf += 1;
  });
  return crlf > lf;
}

function emit(line: KeptLine, marker: boolean): string[] {
  const prefix = line.kind === "added" ? "+" : line.kind === "removed" ? "-" : " ";
  const out = [prefix + line.text];
  if (marker && line.noNewline !== null) out.push(line.noNewline);
  return out;
}

/**
 * The patch that applies only the selected lines of a hunk, or the hunk's
 * whole patch when nothing is selected; `null` when the selection changes
 * nothing or the header cannot be read.
 *
 * Forward (staging from the unstaged diff) keeps unselected removed lines as
 * context, since the index still holds them; reverse (unstaging from the
 * staged diff, discarding from the unstaged diff) keeps unselected added
 * lines as context instead. Unselected lines of the other kind are dropped.
 */
export function buildPartialHunkPatch(
  hunk: Pick<HunkPatch, "header" | "patch" | "lines">,
  selected: ReadonlySet<number>,
  direction: PatchDirection,
): string | null {
  if (selected.size === 0) return hunk.patch;
  const match = HEADER.exec(hunk.header);
  if (!match) return null;
  const oldStart = Number(match[1]);
  const newStart = Number(match[3]);
  const rest = match[5];

  const kept: KeptLine[] = [];
  let partial = false;
  const lines = hunk.lines;
  for (let at = 0; at < lines.length; at += 1) {
    const line = lines[at];
    if (line.kind === "meta") continue;
    const next = lines[at + 1];
    const noNewline = isNoNewlineMarker(next) ? next.raw : null;
    const text = line.raw.slice(1);
    if (line.kind === "context") {
      kept.push({ kind: "context", text, noNewline });
    } else if (selected.has(line.index)) {
      kept.push({ kind: line.kind, text, noNewline });
    } else if ((line.kind === "removed") === (direction === "forward")) {
      // The target already holds this line: it stays, as context.
      kept.push({ kind: "context", text, noNewline });
      partial = true;
    } else {
      partial = true;
    }
  }
  if (!kept.some((line) => line.kind !== "context")) return null;

  // The side the patch is matched against (old when forward, new when
  // reverse) is the original side unchanged. The side it produces may now
  // have a line without a final newline that is no longer its last line;
  // such a line gets its newline on that side.
  const resultKind = direction === "forward" ? "added" : "removed";
  const onResult = (line: KeptLine) => line.kind === "context" || line.kind === resultKind;
  let lastResult = -1;
  kept.forEach((line, index) => {
    if (onResult(line)) lastResult = index;
  });

  const crlf = endsLinesWithCrlf(lines);
  const body: string[] = [];
  let oldCount = 0;
  let newCount = 0;
  kept.forEach((line, index) => {
    const endsEarly = line.noNewline !== null && onResult(line) && index !== lastResult;
    // The newline it gains is the hunk's own kind, so a CRLF file stays CRLF.
    const closed = endsEarly && crlf && !line.text.endsWith("\r") ? { ...line, text: `${line.text}\r` } : line;
    if (endsEarly && line.kind === "context") {
      // Unchanged on the matched side (no newline), but followed by more
      // lines on the result side: remove it and add it back with a newline.
      if (direction === "forward") {
        body.push(...emit({ ...line, kind: "removed" }, true), ...emit({ ...closed, kind: "added" }, false));
      } else {
        body.push(...emit({ ...closed, kind: "removed" }, false), ...emit({ ...line, kind: "added" }, true));
      }
      oldCount += 1;
      newCount += 1;
      return;
    }
    body.push(...emit(closed, !endsEarly));
    if (line.kind !== "added") oldCount += 1;
    if (line.kind !== "removed") newCount += 1;
  });

  // A side that had no lines starts at 0; once it has lines it starts at 1.
  const fromOld = oldCount > 0 && oldStart === 0 ? 1 : oldStart;
  const fromNew = newCount > 0 && newStart === 0 ? 1 : newStart;
  const header = `@@ -${fromOld},${oldCount} +${fromNew},${newCount} @@${rest}`;
  const at = hunk.patch.startsWith(`${hunk.header}\n`) ? 0 : hunk.patch.indexOf(`\n${hunk.header}\n`) + 1;
  const fileHeader = partialFileHeader(hunk.patch.slice(0, at), direction, partial);
  return `${fileHeader}${header}\n${body.join("\n")}\n`;
}

/** The number of selectable (added or removed) lines among the given indexes. */
export function countChangedLines(hunk: Pick<HunkPatch, "lines">, selected: ReadonlySet<number>): number {
  return hunk.lines.filter((line) => selected.has(line.index) && (line.kind === "added" || line.kind === "removed")).length;
}
