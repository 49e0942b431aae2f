// A comparison answers one diff text for every changed file; the view shows one
// file at a time. Each file's part is found by the "diff --git" line Git writes for
// it (a/ and b/ prefixes are pinned by the backend; names C-quoted when they hold
// '"', '\' or a control character). A type change (file ↔ symlink) is written as
// two parts with the same line: both belong to the file.

import type { ChangedFile } from "../shared/backend/clients";

const ESCAPES: Record<string, string> = { "\x07": "\\a", "\b": "\\b", "\t": "\\t", "\n": "\\n", "\v": "\\v", "\f": "\\f", "\r": "\\r", '"': '\\"', "\\": "\\\\" };
const MUST_QUOTE = /["\\\x00-\x1f\x7f]/;

/** A name as Git writes it in a "diff --git" line under core.quotePath=false. */
export function gitQuotedName(name: string): string {
  if (!MUST_QUOTE.test(name)) return name;
  let out = '"';
  for (const char of name) {
    const code = char.charCodeAt(0);
    if (ESCAPES[char]) out += ESCAPES[char];
    else if (code < 0x20 || code === 0x7f) out += `\\${code.toString(8).padStart(3, "0")}`;
    else out += char;
  }
  return `${out}"`;
}

/** The "diff --git" line Git writes for a changed file. */
export function diffLineOf(file: ChangedFile): string {
  return `diff --git ${gitQuotedName(`a/${file.oldPath ?? file.path}`)} ${gitQuotedName(`b/${file.path}`)}`;
}

/** The parts of a diff text, each from its "diff --git" line to the next one. */
export function splitFileParts(diff: string): string[] {
  const parts: string[][] = [];
  for (const line of diff.split("\n")) {
    if (line.startsWith("diff --git ")) parts.push([line]);
    else parts.at(-1)?.push(line);
  }
  return parts.map((lines) => lines.join("\n"));
}

// The lines of a part from its first hunk (or binary notice) on: what a second part of
// the same file adds below the first.
function body(part: string): string {
  const lines = part.split("\n");
  const start = lines.findIndex((line) => line.startsWith("@@ ") || line.startsWith("Binary files "));
  return start < 0 ? "" : lines.slice(start).join("\n");
}

/**
 * Each file's own diff text, in the order of `files`: the parts whose "diff --git" line
 * names it. When no part can be matched by name (a name written in a way not foreseen),
 * the parts are given out in order, as Git writes them in the order of the file list.
 */
export function fileDiffs(files: readonly ChangedFile[], diff: string): string[] {
  const parts = splitFileParts(diff);
  const byLine = new Map<string, string[]>();
  for (const part of parts) {
    const line = part.split("\n", 1)[0];
    byLine.set(line, [...(byLine.get(line) ?? []), part]);
  }
  const matched = files.map((file) => byLine.get(diffLineOf(file)) ?? null);
  if (matched.every((found) => found === null) && parts.length === files.length) return parts;
  return matched.map((found) => (found === null ? "" : [found[0], ...found.slice(1).map(body)].filter((text) => text !== "").join("\n")));
}
