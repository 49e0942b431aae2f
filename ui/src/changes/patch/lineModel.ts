// For tests: what a file holds after some changed lines are applied, worked
// out from the two versions of the file alone (no diff text, no patch).
//
// Lines are compared with their line ending, so a last line that gains or
// loses its newline counts as removed and added again, as Git shows it.
// Between two unchanged lines the removed lines come before the added ones,
// which is Git's order when every line of the two versions is unique.

export interface ModelLine {
  text: string;
  /** "\n", "\r\n", or "" for a last line without newline. */
  eol: string;
}

export type ModelStep = { kind: "common" | "removed" | "added"; line: ModelLine };

const key = (line: ModelLine) => line.text + line.eol;

/** The two versions aligned on their longest common run of lines. */
export function alignVersions(before: readonly ModelLine[], after: readonly ModelLine[]): ModelStep[] {
  const longest: number[][] = Array.from({ length: before.length + 1 }, () => new Array<number>(after.length + 1).fill(0));
  for (let i = before.length - 1; i >= 0; i -= 1)
    for (let j = after.length - 1; j >= 0; j -= 1)
      longest[i][j] = key(before[i]) === key(after[j]) ? longest[i + 1][j + 1] + 1 : Math.max(longest[i + 1][j], longest[i][j + 1]);
  const steps: ModelStep[] = [];
  let removed: ModelStep[] = [];
  let added: ModelStep[] = [];
  let i = 0;
  let j = 0;
  const flush = () => {
    steps.push(...removed, ...added);
    removed = [];
    added = [];
  };
  while (i < before.length || j < after.length) {
    if (i < before.length && j < after.length && key(before[i]) === key(after[j])) {
      flush();
      steps.push({ kind: "common", line: before[i] });
      i += 1;
      j += 1;
    } else if (j >= after.length || (i < before.length && longest[i + 1][j] >= longest[i][j + 1])) {
      removed.push({ kind: "removed", line: before[i] });
      i += 1;
    } else {
      added.push({ kind: "added", line: after[j] });
      j += 1;
    }
  }
  flush();
  return steps;
}

/** How a changed line is named in a selection: its kind and its text. */
export const selectionKey = (kind: "removed" | "added", text: string) => `${kind}:${text}`;

/**
 * The content the target holds once the selected lines are applied:
 * forward (the target holds the old version) or reverse (it holds the new
 * one). A line left without newline that is no longer last gets `eol`.
 */
export function expectedContent(steps: readonly ModelStep[], selected: ReadonlySet<string>, direction: "forward" | "reverse", eol: string): string {
  const lines = steps
    .filter((step) => {
      if (step.kind === "common") return true;
      const chosen = selected.has(selectionKey(step.kind, step.line.text));
      return (step.kind === "added") === (direction === "forward") ? chosen : !chosen;
    })
    .map((step) => step.line);
  return lines.map((line, at) => line.text + (line.eol === "" && at < lines.length - 1 ? eol : line.eol)).join("");
}
