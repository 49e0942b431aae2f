import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
import type { StatusEntry } from "../shared/repository";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { ConflictDialog, type ConflictContext } from "./ConflictDialog";

let shell: FakeShell;
let onDisk: string;

function conflicted(path: string, oldPath: string | null = null): StatusEntry {
  return { path, oldPath, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" };
}

beforeEach(() => {
  localStorage.clear();
  onDisk = "<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> b\n";
  shell = installFakeShell({
    respond: (cmd, args) => {
      if (cmd === "get_conflict_versions") {
        return Promise.resolve({ path: args?.filePath, base: null, ours: "ours\r\n", theirs: null, result: onDisk });
      }
      if (cmd === "write_conflict_result") onDisk = String(args?.content);
      return Promise.resolve(null);
    },
  });
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function setup(files: StatusEntry[] = [conflicted("a.txt")], context: ConflictContext = null) {
  const props = {
    repoPath: "/r",
    path: files[0].path,
    files,
    context,
    showMessage: vi.fn(),
    showProgress: vi.fn(() => ({ success: vi.fn(), error: vi.fn(), dismiss: vi.fn() })),
    refresh: vi.fn(() => Promise.resolve()),
    onClose: vi.fn(),
  };
  render(
    <ConfirmProvider>
      <ConflictDialog {...props} />
    </ConfirmProvider>,
  );
  return props;
}

const calls = (name: string) => shell.calls.filter((call) => call.cmd === name).map((call) => call.args);

describe("ConflictDialog", () => {
  it("shows missing versions and fills the editor with the work-tree file", async () => {
    setup();
    expect(await screen.findByText("Git no tiene una base para esta versión.")).toBeTruthy();
    expect(screen.getByText("Esta versión no contiene el archivo.")).toBeTruthy();
    expect((screen.getByLabelText("Resultado") as HTMLTextAreaElement).value).toBe(onDisk);
  });

  it("takes a side into the editor, blocks preparing until saved, then writes the text byte for byte", async () => {
    setup();
    await screen.findByText("Esta versión no contiene el archivo.");
    const [useOurs] = screen.getAllByRole("button", { name: "Usar en resultado" });
    fireEvent.click(useOurs);
    expect((screen.getByRole("button", { name: "Guardar antes de preparar" }) as HTMLButtonElement).disabled).toBe(true);
    expect(calls("write_conflict_result")).toEqual([]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Guardar resultado" })));
    expect(calls("write_conflict_result")).toEqual([{ repoPath: "/r", filePath: "a.txt", content: "ours\r\n" }]);
    expect(screen.getByText("Resultado guardado. El archivo sigue pendiente de preparar.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Preparar resuelto" })).toBeTruthy();
  });

  it("stages the resolved file in the dialog's repository path and closes", async () => {
    const props = setup([conflicted("new.txt", "old.txt")]);
    await screen.findByText("Esta versión no contiene el archivo.");
    expect(screen.getByText("Renombrado desde old.txt")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar resuelto" })));
    expect(calls("stage_file")).toEqual([{ repoPath: "/r", filePath: "new.txt", oldPath: "old.txt" }]);
    expect(props.onClose).toHaveBeenCalled();
  });

  it("cycles through conflicted files, wrapping around", async () => {
    setup([conflicted("a.txt"), conflicted("b.txt")]);
    expect(await screen.findByText("1 de 2 archivos en conflicto")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "← Anterior" })));
    expect(screen.getByText("2 de 2 archivos en conflicto")).toBeTruthy();
    expect(calls("get_conflict_versions").map((args) => args?.filePath)).toEqual(["a.txt", "b.txt"]);
  });

  it("asks before closing with unsaved edits", async () => {
    const props = setup();
    await screen.findByText("Esta versión no contiene el archivo.");
    fireEvent.change(screen.getByLabelText("Resultado"), { target: { value: "edited" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Cerrar" })));
    expect(screen.getByText("La edición de «a.txt» todavía no está guardada.")).toBeTruthy();
    expect(props.onClose).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Cerrar sin guardar" })));
    expect(props.onClose).toHaveBeenCalled();
  });

  it("labels the sides of a rebase", async () => {
    setup([conflicted("a.txt")], { kind: "rebase", branch: "feat", base: "main", currentBranch: "main", isolated: true, commit: "abcdef123", applied: 1, total: 3 });
    expect(await screen.findByText("Cambio que se está reaplicando")).toBeTruthy();
    expect(
      screen.getByText(
        "Workspace actual: main. La resolución ocurre en un worktree aislado; tu workspace actual no se modificará. Commit actual: abcdef1. Progreso: 1 de 3 commits.",
      ),
    ).toBeTruthy();
  });
});
