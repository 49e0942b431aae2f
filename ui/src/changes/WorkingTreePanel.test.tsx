import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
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
  it("lists a file with staged and unstaged changes in both lists, and each row's button moves it from its own list", async () => {
    const status = repositoryStatus({
      name: "r",
      root: "/r",
      clean: false,
      files: [entry("both.txt", "M", "M"), entry("c.txt", "U", "U", "conflict")],
    });
    // The conflicted file still holds markers: the backend refuses until the user confirmed.
    shell.respondWith((cmd, args) =>
      cmd === "stage_file" && args?.filePath === "c.txt" && args?.markersConfirmed !== true
        ? Promise.reject({ message: "«c.txt» todavía contiene un bloque de marcadores de conflicto (líneas 1-5).", kind: "conflict-markers" })
        : Promise.resolve(null),
    );
    render(
      <ConfirmProvider>
        <WorkingTreePanel
          status={status}
          showProgress={() => ({ success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() })}
          reloadRepository={() => Promise.resolve()}
          onOpenDiff={vi.fn()}
        />
      </ConfirmProvider>,
    );
    expect(screen.getByText("2 archivos")).toBeTruthy();
    const staged = screen.getByRole("group", { name: "Preparados" });
    const other = screen.getByRole("group", { name: "Sin preparar" });
    expect(within(staged).getByText("both.txt")).toBeTruthy();
    expect(within(other).getByText("both.txt")).toBeTruthy();
    expect(within(other).getByText("c.txt")).toBeTruthy();
    expect(screen.queryByText("No hay cambios sin preparar.")).toBeNull();
    expect((screen.getByRole("button", { name: "Preparar todo" }) as HTMLButtonElement).disabled).toBe(false);
    await act(async () => fireEvent.click(within(staged).getByRole("button", { name: "Quitar" })));
    const rowOf = (name: string) => within(other).getByText(name).closest(".file-row") as HTMLElement;
    await act(async () => fireEvent.click(within(rowOf("both.txt")).getByRole("button", { name: "Preparar" })));
    await act(async () => fireEvent.click(within(rowOf("c.txt")).getByRole("button", { name: "Preparar" })));
    expect(screen.getByText("«c.txt» todavía contiene un bloque de marcadores de conflicto (líneas 1-5).")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar con marcadores" })));
    expect(shell.calls.map((call) => [call.cmd, call.args?.filePath, call.args?.markersConfirmed])).toEqual([
      ["unstage_file", "both.txt", undefined],
      ["stage_file", "both.txt", false],
      ["stage_file", "c.txt", false],
      ["stage_file", "c.txt", true],
    ]);
  });

  it("mounts only the rows near the sidebar's scrolled-to part of a long list", () => {
    const files = Array.from({ length: 3000 }, (_, index) => entry(`d${index % 30}/f${index}.txt`, ".", "M"));
    render(
      <ConfirmProvider>
        <div style={{ overflowY: "auto", height: "600px" }}>
          <WorkingTreePanel
            status={repositoryStatus({ name: "r", root: "/r", clean: false, files })}
            showProgress={() => ({ success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() })}
            reloadRepository={() => Promise.resolve()}
            onOpenDiff={vi.fn()}
          />
        </div>
      </ConfirmProvider>,
    );
    expect(screen.getByText("3000 archivos")).toBeTruthy();
    const other = screen.getByRole("group", { name: "Sin preparar" });
    expect(within(other).getByText("f0.txt")).toBeTruthy();
    expect(other.querySelectorAll(".file-row").length).toBeLessThan(200);
  });
});
