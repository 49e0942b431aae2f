// The comparison's diff split per file, on a diff real Git wrote the way the backend
// asks for it (compare_revisions), under a global configuration that would change it.

import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ChangedFile } from "../shared/backend/clients";
import { parseUnifiedDiff } from "../shared/diff";
import { fileDiffs } from "./comparisonFiles";

const HOSTILE = "[diff]\n\tnoprefix = true\n\tmnemonicPrefix = true\n\trenames = copies\n[color]\n\tui = always\n[core]\n\tquotePath = true\n";
const PINS = ["-c", "diff.noprefix=false", "-c", "diff.mnemonicPrefix=false", "-c", "diff.suppressBlankEmpty=false", "-c", "color.ui=false"];

let base = "";
let diff = "";
const git = (args: string[]) =>
  execFileSync("git", ["-c", "user.name=T", "-c", "user.email=t@example.com", ...args], {
    cwd: join(base, "repo"),
    encoding: "utf8",
    env: { ...process.env, GIT_CONFIG_GLOBAL: join(base, "gitconfig"), GIT_CONFIG_NOSYSTEM: "1", LC_ALL: "C.UTF-8" },
  });

const NAMES = { plain: "src/app.ts", spaced: "docs/guía de uso.md", quoted: 'odd "quoted" name.txt', tabbed: "tab\there.txt", moved: "lib/util.ts", link: "enlace" };

beforeAll(() => {
  base = mkdtempSync(join(tmpdir(), "tarnwick-compare-"));
  const repo = join(base, "repo");
  mkdirSync(join(repo, "src"), { recursive: true });
  mkdirSync(join(repo, "docs"));
  mkdirSync(join(repo, "lib"));
  writeFileSync(join(base, "gitconfig"), HOSTILE);
  git(["init", "-q", "-b", "main"]);
  const write = (path: string, text: string) => writeFileSync(join(repo, path), text);
  write(NAMES.plain, "uno\ndos\ntres\n");
  write(NAMES.spaced, "# Guía\n");
  write(NAMES.quoted, "a\n");
  write(NAMES.tabbed, "t\n");
  write("lib/helpers.ts", Array.from({ length: 20 }, (_, i) => `export const v${i} = ${i};`).join("\n") + "\n");
  write(NAMES.link, "era un archivo\n");
  git(["add", "-A"]);
  git(["commit", "-q", "-m", "base"]);
  git(["branch", "otra"]);
  write(NAMES.plain, "uno\nDOS\ntres\n");
  write(NAMES.spaced, "# Guía\n\nMás texto.\n");
  write(NAMES.quoted, "b\n");
  write(NAMES.tabbed, "T\n");
  git(["mv", "lib/helpers.ts", NAMES.moved]);
  unlinkSync(join(repo, NAMES.link));
  symlinkSync("src/app.ts", join(repo, NAMES.link));
  git(["add", "-A"]);
  git(["commit", "-q", "-m", "cambios"]);
  diff = git([...PINS, "-c", "core.quotePath=false", "diff", "--no-ext-diff", "--no-textconv", "--no-color", "--unified=3", "--find-renames", "refs/heads/otra", "refs/heads/main", "--"]);
});

afterAll(() => rmSync(base, { recursive: true, force: true }));

const file = (path: string, status = "M", oldPath: string | null = null): ChangedFile => ({ path, oldPath, status });

describe("a comparison's diff split per file", () => {
  it.each([
    ["a plain path", file(NAMES.plain), ["-dos", "+DOS"]],
    ["a path with spaces and accents", file(NAMES.spaced), ["+Más texto."]],
    ["a path with quotes", file(NAMES.quoted), ["-a", "+b"]],
    ["a path with a tab", file(NAMES.tabbed), ["-t", "+T"]],
    ["a moved file", file(NAMES.moved, "R", "lib/helpers.ts"), []],
    ["a file turned into a link (two parts)", file(NAMES.link, "T"), ["-era un archivo", "+src/app.ts"]],
  ])("gives %s its own part and nothing of the others", (_, changed, lines) => {
    const all = [file(NAMES.plain), file(NAMES.spaced), file(NAMES.quoted), file(NAMES.tabbed), file(NAMES.moved, "R", "lib/helpers.ts"), file(NAMES.link, "T")];
    const own = fileDiffs(all, diff)[all.findIndex((item) => item.path === changed.path)];
    const text = own.split("\n");
    for (const line of lines) expect(text).toContain(line);
    expect(own.match(/^diff --git /gm)?.length ?? 0).toBe(1);
    // What the viewer draws of it holds no file header row.
    const rows = parseUnifiedDiff(own, "unified").rows.filter((row) => row.kind === "meta").map((row) => ("text" in row ? row.text : ""));
    expect(rows.filter((row) => /^(diff --git|index |--- |\+\+\+ |new file|deleted file)/.test(row))).toEqual([]);
    // No line of another file's change.
    const others = ["+DOS", "+Más texto.", "+b", "+T", "+src/app.ts"].filter((line) => !lines.includes(line));
    for (const line of others) expect(text).not.toContain(line);
  });
});
