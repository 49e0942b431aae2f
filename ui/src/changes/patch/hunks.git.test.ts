// @vitest-environment node
// The patches are handed to real Git the way the backend applies them
// (`git apply --recount [--cached] [--reverse] -`), and the index or the
// work tree is read back.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { buildPartialHunkPatch, splitDiffHunks, type HunkPatch } from "./hunks";

let repo = "";

function git(args: string[], input?: string): string {
  return execFileSync("git", ["-c", "core.autocrlf=false", "-c", "user.name=T", "-c", "user.email=t@example.com", ...args], {
    cwd: repo,
    input,
    encoding: "utf8",
    env: { ...process.env, GIT_CONFIG_NOSYSTEM: "1", HOME: repo, LC_ALL: "C" },
  });
}

function commitFile(content: string) {
  writeFileSync(join(repo, "f.txt"), content);
  git(["add", "f.txt"]);
  git(["commit", "-q", "-m", "base"]);
}

function onlyHunk(diff: string): HunkPatch {
  const hunks = splitDiffHunks(diff);
  expect(hunks).toHaveLength(1);
  return hunks[0];
}

/** Indexes of the body lines whose text (without the first character) is one of `texts`, by kind. */
function pick(hunk: HunkPatch, kind: "added" | "removed", ...texts: string[]): Set<number> {
  return new Set(hunk.lines.filter((line) => line.kind === kind && texts.includes(line.raw.slice(1))).map((line) => line.index));
}

function applyToIndex(patch: string | null, reverse = false) {
  expect(patch).not.toBeNull();
  git(["apply", "--recount", "--cached", ...(reverse ? ["--reverse"] : []), "-"], patch!);
}

const indexContent = () => git(["show", ":f.txt"]);

beforeEach(() => {
  repo = mkdtempSync(join(tmpdir(), "tarnwick-hunks-"));
  git(["init", "-q"]);
});

afterEach(() => {
  rmSync(repo, { recursive: true, force: true });
});

describe("line patches applied by Git", () => {
  it("stages only the added line of a replacement: the index holds both lines", () => {
    commitFile("one\nA\nthree\n");
    writeFileSync(join(repo, "f.txt"), "one\nB\nthree\n");
    const hunk = onlyHunk(git(["diff", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "B"), "forward"));
    expect(indexContent()).toBe("one\nA\nB\nthree\n");
  });

  it("stages only the removed line of a replacement: the index loses it and gains nothing", () => {
    commitFile("one\nA\nthree\n");
    writeFileSync(join(repo, "f.txt"), "one\nB\nthree\n");
    const hunk = onlyHunk(git(["diff", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "removed", "A"), "forward"));
    expect(indexContent()).toBe("one\nthree\n");
  });

  it("stages one line of a CRLF file with its CR", () => {
    commitFile("one\r\ntwo\r\n");
    writeFileSync(join(repo, "f.txt"), "one\r\nnew\r\ntwo\r\nmore\r\n");
    const hunk = onlyHunk(git(["diff", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "more\r"), "forward"));
    expect(indexContent()).toBe("one\r\ntwo\r\nmore\r\n");
  });

  it("stages a line added after a last line without newline", () => {
    commitFile("a\nb");
    writeFileSync(join(repo, "f.txt"), "a\nb\nc\nd");
    const hunk = onlyHunk(git(["diff", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "c"), "forward"));
    expect(indexContent()).toBe("a\nb\nc\n");
  });

  it("stages the new last line without newline when it is selected", () => {
    commitFile("a\nb");
    writeFileSync(join(repo, "f.txt"), "a\nb\nc\nd");
    const hunk = onlyHunk(git(["diff", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "d"), "forward"));
    expect(indexContent()).toBe("a\nb\nd");
  });

  it("unstages one of two staged added lines: the other stays staged", () => {
    commitFile("a\nz\n");
    writeFileSync(join(repo, "f.txt"), "a\nx\ny\nz\n");
    git(["add", "f.txt"]);
    const hunk = onlyHunk(git(["diff", "--cached", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "x"), "reverse"), true);
    expect(indexContent()).toBe("a\ny\nz\n");
  });

  it("unstages a staged removal of a last line without newline while an addition stays", () => {
    commitFile("a\nb");
    writeFileSync(join(repo, "f.txt"), "a\nc\n");
    git(["add", "f.txt"]);
    const hunk = onlyHunk(git(["diff", "--cached", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "removed", "b"), "reverse"), true);
    expect(indexContent()).toBe("a\nb\nc\n");
  });

  it("discards one line from the work tree and leaves the index alone", () => {
    commitFile("a\nz\n");
    writeFileSync(join(repo, "f.txt"), "a\nx\ny\nz\n");
    const hunk = onlyHunk(git(["diff", "--", "f.txt"]));
    const patch = buildPartialHunkPatch(hunk, pick(hunk, "added", "y"), "reverse");
    git(["apply", "--recount", "--reverse", "-"], patch!);
    expect(readFileSync(join(repo, "f.txt"), "utf8")).toBe("a\nx\nz\n");
    expect(indexContent()).toBe("a\nz\n");
  });

  it("unstages one line of a newly added file: the file stays staged with the other line", () => {
    git(["commit", "-q", "--allow-empty", "-m", "base"]);
    writeFileSync(join(repo, "f.txt"), "a\nb\n");
    git(["add", "f.txt"]);
    const hunk = onlyHunk(git(["diff", "--cached", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "b"), "reverse"), true);
    expect(indexContent()).toBe("a\n");
  });

  it("stages the removal of one line of a deleted file: the file stays with the other line", () => {
    commitFile("a\nb\n");
    rmSync(join(repo, "f.txt"));
    const hunk = onlyHunk(git(["diff", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "removed", "a"), "forward"));
    expect(indexContent()).toBe("b\n");
  });

  it("unstages a whole added file when every line is selected", () => {
    git(["commit", "-q", "--allow-empty", "-m", "base"]);
    writeFileSync(join(repo, "f.txt"), "a\nb\n");
    git(["add", "f.txt"]);
    const hunk = onlyHunk(git(["diff", "--cached", "--", "f.txt"]));
    applyToIndex(buildPartialHunkPatch(hunk, pick(hunk, "added", "a", "b"), "reverse"), true);
    expect(git(["ls-files", "--", "f.txt"])).toBe("");
  });
});
