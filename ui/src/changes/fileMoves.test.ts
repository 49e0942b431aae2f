import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StatusEntry } from "../shared/repository";
import { installFakeShell, removeFakeShell } from "../shared/testing/fakeShell";
import { stageAllFiles, unstageAllFiles } from "./fileMoves";

const entry = (path: string): StatusEntry => ({ path, oldPath: null, status: ".M", indexStatus: ".", worktreeStatus: "M", kind: "modified" });

beforeEach(() => installFakeShell({ respond: () => Promise.resolve(null) }));
afterEach(() => removeFakeShell());

describe("file moves", () => {
  it.each([
    [[entry("a")], "1 archivo en proceso."],
    [[entry("a"), entry("b")], "2 archivos en proceso."],
  ])("counts the files staged at once (%#)", async (entries, text) => {
    const showProgress = vi.fn(() => ({ success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() }));
    await stageAllFiles(showProgress, "/r", entries);
    expect(showProgress).toHaveBeenCalledWith("Preparando cambios…", text);
  });

  it.each([
    [1, "1 archivo en proceso."],
    [3, "3 archivos en proceso."],
  ])("counts the files unstaged at once (%i)", async (count, text) => {
    const showProgress = vi.fn(() => ({ success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() }));
    await unstageAllFiles(showProgress, "/r", count);
    expect(showProgress).toHaveBeenCalledWith("Quitando cambios del stage…", text);
  });
});
