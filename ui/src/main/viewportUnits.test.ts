import { readdirSync, readFileSync } from "node:fs";
import { relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

// The shell is scaled by the interface zoom, so a size in vw or vh inside it is scaled twice:
// at 140 % a dialog 94vw wide is wider than the window and its close button falls outside.
// Sizes relative to the window go through --mlq-view-width and --mlq-view-height instead;
// only the rules that define those two may use the viewport's units.
const srcRoot = resolve(import.meta.dirname, "..");
const definitions = new Set(["main/main.css", "appearance/palette.css"]);

function stylesheets(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = resolve(folder, entry.name);
    if (entry.isDirectory()) return stylesheets(path);
    return entry.name.endsWith(".css") ? [path] : [];
  });
}

describe("sizes relative to the window", () => {
  it("use the shell's view size, never the viewport's units that the zoom would scale twice", () => {
    const offending = stylesheets(srcRoot)
      .filter((path) => !definitions.has(relative(srcRoot, path)))
      .flatMap((path) =>
        readFileSync(path, "utf8")
          .split("\n")
          .map((line, index) => ({ line: line.replace(/var\(--mlq-view-(width|height), 100d?v[wh]\)/g, ""), at: `${relative(srcRoot, path)}:${index + 1}` }))
          .filter(({ line }) => /\b\d+(\.\d+)?d?v(w|h|min|max)\b/.test(line))
          .map(({ at }) => at),
      );
    expect(offending).toEqual([]);
  });
});
