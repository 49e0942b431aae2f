import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StatusEntry } from "../shared/repository";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";
import { WorkingTreePanel } from "./WorkingTreePanel";

function entry(path: string, indexStatus: string, worktreeStatus: string, kind = "modified"): StatusEntry {
  return { path, oldPath: null, status: indexStatus + worktreeStatus, indexStatus, worktreeStatus, kind };
}

let shell: FakeShell;
beforeEach(() => {
  shell = installFakeShell();
});
afterEach(() => {
  cleanup();
  removeFakeShell();
});

describe("WorkingTreePanel", () => {
  it("lists each file once and moves it to the other side with its button", async () => {
    const status = repositoryStatus({
      name: "r",
      root: "/r",
      clean: false,
      files: [entry("both.txt", "M", "M"), entry("c.txt", "U", "U", "conflict")],
    });
    render(
      <WorkingTreePanel
        status={status}
        showProgress={() => ({ success: vi.fn(), error: vi.fn(), dismiss: vi.fn() })}
        reloadRepository={() => Promise.resolve()}
        onOpenDiff={vi.fn()}
      />,
    );
    expect(screen.getByText("2 archivos")).toBeTruthy();
    const staged = screen.getByRole("group", { name: "Preparados" });
    const other = screen.getByRole("group", { name: "Sin preparar" });
    expect(within(staged).getByText("both.txt")).toBeTruthy();
    expect(within(other).queryByText("both.txt")).toBeNull();
    expect(within(other).getByText("c.txt")).toBeTruthy();
    await act(async () => fireEvent.click(within(staged).getByRole("button", { name: "Quitar" })));
    await act(async () => fireEvent.click(within(other).getByRole("button", { name: "Preparar" })));
    expect(shell.calls.map((call) => [call.cmd, call.args?.filePath])).toEqual([
      ["unstage_file", "both.txt"],
      ["stage_file", "c.txt"],
    ]);
  });
});
