import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
import type { StatusEntry } from "../shared/repository";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { ConflictDialog, readConflictVersions, type ConflictContext } from "./ConflictDialog";

let shell: FakeShell;
let onDisk: string;
/** Fields of the `get_conflict_versions` answer that a test changes. */
let answer: Record<string, unknown>;
/** The backend's sentence for the markers left in the file. */
let leftMarkers: string;

function conflicted(path: string, oldPath: string | null = null): StatusEntry {
  return { path, oldPath, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" };
}

beforeEach(() => {
  localStorage.clear();
  onDisk = "<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> b\n";
  answer = {};
  leftMarkers = "«a.txt» todavía contiene 2 bloques de marcadores de conflicto (líneas 2-6 y líneas 8-13).";
  shell = installFakeShell({
    respond: (cmd, args) => {
      if (cmd === "get_conflict_versions") {
        return Promise.resolve({ path: args?.filePath, base: null, ours: "ours\r\n", theirs: null, result: onDisk, isText: true, ...answer });
      }
      if (cmd === "write_conflict_result") onDisk = String(args?.content);
      // The backend's refusal while the file holds markers (the rule itself is the backend's).
      if (cmd === "stage_file" && args?.markersConfirmed !== true && onDisk.includes("<<<<<<<"))
        return Promise.reject({ message: leftMarkers, kind: "conflict-markers" });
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
    showProgress: vi.fn(() => ({ success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() })),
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

/** Waits until the versions are shown: "Preparar resuelto" is enabled once they are. */
async function loaded() {
  await waitFor(() => expect((screen.getByRole("button", { name: "Preparar resuelto" }) as HTMLButtonElement).disabled).toBe(false));
}

const calls = (name: string) => shell.calls.filter((call) => call.cmd === name).map((call) => call.args);

describe("ConflictDialog", () => {
  it("says under its toolbar why a save failed, Git's words folded, and forgets it with the next save", async () => {
    const refusal = { message: "No se pudo escribir «a.txt».", kind: "io", detail: "open a.txt: Permission denied" };
    let refuse = true;
    shell.respondWith((cmd, args) => {
      if (cmd === "write_conflict_result" && refuse) return Promise.reject(refusal);
      if (cmd === "get_conflict_versions") return Promise.resolve({ path: args?.filePath, base: null, ours: "ours\n", theirs: null, result: onDisk, isText: true });
      return Promise.resolve(null);
    });
    setup();
    await loaded();
    fireEvent.change(screen.getByLabelText("Resultado"), { target: { value: "resuelto\n" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Guardar resultado" })));
    const alert = await waitFor(() => screen.getByRole("alert"));
    expect(alert.previousElementSibling?.classList.contains("conflict-toolbar")).toBe(true);
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe("No se pudo escribir «a.txt».");
    expect(alert.querySelector("pre")?.textContent).toBe("open a.txt: Permission denied");
    refuse = false;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Guardar resultado" })));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("says nothing of a failed save of one file once the next file is shown", async () => {
    shell.respondWith((cmd, args) => {
      if (cmd === "write_conflict_result") return Promise.reject({ message: "No se pudo escribir «a.txt».", kind: "io" });
      if (cmd === "get_conflict_versions") return Promise.resolve({ path: args?.filePath, base: null, ours: "ours\n", theirs: null, result: onDisk, isText: true });
      return Promise.resolve(null);
    });
    setup([conflicted("a.txt"), conflicted("b.txt")]);
    await loaded();
    fireEvent.change(screen.getByLabelText("Resultado"), { target: { value: "resuelto\n" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Guardar resultado" })));
    await waitFor(() => screen.getByRole("alert"));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Siguiente →" })));
    await act(async () => fireEvent.click(await screen.findByRole("button", { name: "Cambiar de archivo" })));
    await waitFor(() => expect(screen.getByRole("heading", { name: "b.txt" })).toBeTruthy());
    await loaded();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows missing versions and fills the editor with the work-tree file", async () => {
    setup();
    expect(await screen.findByText("Git no tiene una base para esta versión.")).toBeTruthy();
    expect(screen.getByText("Esta versión no contiene el archivo.")).toBeTruthy();
    expect((screen.getByLabelText("Resultado") as HTMLTextAreaElement).value).toBe(onDisk);
  });

  it("says nothing of a version before the versions are read", async () => {
    let answerNow!: () => void;
    shell.respondWith((cmd, args) =>
      cmd === "get_conflict_versions"
        ? new Promise((resolve) => (answerNow = () => resolve({ path: args?.filePath, base: null, ours: "ours\n", theirs: null, result: onDisk, isText: true })))
        : Promise.resolve(null),
    );
    setup();
    expect(shell.calls.some((call) => call.cmd === "get_conflict_versions")).toBe(true);
    expect(screen.queryByText("Git no tiene una base para esta versión.")).toBeNull();
    expect(screen.queryByText("Esta versión no contiene el archivo.")).toBeNull();
    await act(async () => answerNow());
    expect(screen.getByText("Git no tiene una base para esta versión.")).toBeTruthy();
    expect(screen.getByText("Esta versión no contiene el archivo.")).toBeTruthy();
  });

  it("takes a side into the editor, blocks preparing until saved, then writes the text byte for byte", async () => {
    setup();
    await screen.findByText("Esta versión no contiene el archivo.");
    const [useOurs] = screen.getAllByRole("button", { name: "Usar en resultado" });
    fireEvent.click(useOurs);
    // The header's toolbar holds the save itself, beside the stage it holds back.
    const save = screen.getByRole("button", { name: "Guardar resultado" });
    expect(save.closest(".conflict-toolbar")).not.toBeNull();
    expect(screen.queryByRole("button", { name: "Guardar antes de preparar" })).toBeNull();
    expect((screen.getByRole("button", { name: "Preparar resuelto" }) as HTMLButtonElement).disabled).toBe(true);
    expect(calls("write_conflict_result")).toEqual([]);
    await act(async () => fireEvent.click(save));
    expect(calls("write_conflict_result")).toEqual([{ repoPath: "/r", filePath: "a.txt", content: "ours\r\n" }]);
    expect(screen.getByText("Resultado guardado. El archivo sigue pendiente de preparar.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Preparar resuelto" })).toBeTruthy();
  });

  it("stages the resolved file in the dialog's repository path and closes", async () => {
    onDisk = "ours\ntheirs\n";
    const props = setup([conflicted("new.txt", "old.txt")]);
    await screen.findByText("Esta versión no contiene el archivo.");
    expect(screen.getByText("Renombrado desde old.txt")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar resuelto" })));
    expect(calls("stage_file")).toEqual([{ repoPath: "/r", filePath: "new.txt", oldPath: "old.txt", markersConfirmed: false }]);
    expect(props.onClose).toHaveBeenCalled();
  });

  it("asks when the backend refuses a file that still holds conflict markers; cancelling stages nothing", async () => {
    onDisk = "top\n<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> b\n";
    const props = setup();
    await loaded();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar resuelto" })));
    expect(screen.getByText(leftMarkers)).toBeTruthy();
    expect(screen.getByText(/Git marcará el archivo como resuelto con las líneas <<<<<<<, ======= y >>>>>>> dentro/)).toBeTruthy();
    await act(async () => fireEvent.click(screen.getAllByRole("button", { name: "Cancelar" })[1]));
    expect(calls("stage_file")).toEqual([{ repoPath: "/r", filePath: "a.txt", oldPath: null, markersConfirmed: false }]);
    expect(props.onClose).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar resuelto" })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar con marcadores" })));
    expect(calls("stage_file").at(-1)).toEqual({ repoPath: "/r", filePath: "a.txt", oldPath: null, markersConfirmed: true });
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

  it("keeps Tab and Shift+Tab among its controls, wrapping at either end", async () => {
    setup();
    await loaded();
    const controls = Array.from(document.querySelectorAll<HTMLElement>(".conflict-dialog button:not(:disabled), .conflict-dialog textarea"));
    const [first, last] = [controls[0], controls[controls.length - 1]];
    first.focus();
    expect(fireEvent.keyDown(first, { key: "Tab", shiftKey: true })).toBe(false);
    expect(document.activeElement).toBe(last);
    expect(fireEvent.keyDown(last, { key: "Tab" })).toBe(false);
    expect(document.activeElement).toBe(first);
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

const NOT_TEXT = "Este archivo no se puede editar como texto porque no está codificado en UTF-8. Elige una de las versiones completas.";

describe("ConflictDialog with a file that is not UTF-8 text", () => {
  beforeEach(() => {
    answer = { base: "caf\uFFFD base", ours: "caf\uFFFD nuestro", theirs: "caf\uFFFD suyo", result: null, isText: false };
  });

  it("says why, shows no editor and no garbled text, and offers no save", async () => {
    setup();
    expect(await screen.findByText(NOT_TEXT)).toBeTruthy();
    expect(screen.queryByLabelText("Resultado")).toBeNull();
    expect(screen.queryByRole("button", { name: "Guardar resultado" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Usar en resultado" })).toBeNull();
    expect(screen.queryByText(/caf\uFFFD/)).toBeNull();
    expect((screen.getByRole("button", { name: "Preparar resuelto" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("takes a whole side into the work tree after confirming, and never writes a text result", async () => {
    const props = setup();
    await screen.findByText(NOT_TEXT);
    const [, useTheirs] = screen.getAllByRole("button", { name: "Usar esta versión completa" });
    await act(async () => fireEvent.click(useTheirs));
    expect(screen.getByText("Se escribirá la versión elegida en «a.txt».")).toBeTruthy();
    expect(calls("resolve_conflict")).toEqual([]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Usar esta versión" })));
    expect(calls("resolve_conflict")).toEqual([{ repoPath: "/r", filePath: "a.txt", side: "theirs" }]);
    expect(calls("write_conflict_result")).toEqual([]);
    expect(props.refresh).toHaveBeenCalled();
    expect(screen.getByText("Versión aplicada. El archivo sigue pendiente de preparar.")).toBeTruthy();
  });

  it("disables the choice of a side that has no version", async () => {
    answer = { ...answer, theirs: null };
    setup();
    await screen.findByText(NOT_TEXT);
    const [useOurs, useTheirs] = screen.getAllByRole("button", { name: "Usar esta versión completa" }) as HTMLButtonElement[];
    expect(useOurs.disabled).toBe(false);
    expect(useTheirs.disabled).toBe(true);
  });
});

describe("ConflictDialog refuses results that would lose the file", () => {
  const EMPTY = "El resultado está vacío. Usa una de las versiones o escribe el resultado antes de guardar.";
  const REPLACED = "El resultado contiene caracteres no válidos (U+FFFD) que no están en ninguna versión del archivo. Revísalo antes de guardar.";

  it.each([
    { name: "an editor left empty because the file could not be read", fields: { result: null }, edit: null, refusal: EMPTY },
    { name: "text with U+FFFD that no version has", fields: {}, edit: "caf\uFFFD", refusal: REPLACED },
    { name: "text with U+FFFD that a version has", fields: { theirs: "caf\uFFFD" }, edit: "caf\uFFFD", refusal: null },
    { name: "a result the user emptied", fields: {}, edit: "", refusal: null },
    { name: "an empty file left empty", fields: { result: "" }, edit: null, refusal: null },
  ])("$name", async ({ fields, edit, refusal }) => {
    answer = fields;
    const props = setup();
    await loaded();
    if (edit !== null) fireEvent.change(screen.getByLabelText("Resultado"), { target: { value: edit } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Guardar resultado" })));
    if (refusal === null) {
      expect(calls("write_conflict_result")).toEqual([{ repoPath: "/r", filePath: "a.txt", content: edit ?? "" }]);
    } else {
      expect(props.showMessage).toHaveBeenCalledWith(refusal, "warning");
      expect(calls("write_conflict_result")).toEqual([]);
    }
  });

  it("saves an empty version taken on purpose", async () => {
    answer = { ours: "", result: null };
    setup();
    await loaded();
    fireEvent.click(screen.getAllByRole("button", { name: "Usar en resultado" })[0]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Guardar resultado" })));
    expect(calls("write_conflict_result")).toEqual([{ repoPath: "/r", filePath: "a.txt", content: "" }]);
  });
});

describe("readConflictVersions", () => {
  it.each([
    [true, true],
    [false, false],
  ])("reads isText %j as %s", (isText, expected) => {
    expect(readConflictVersions({ path: "a", base: null, ours: null, theirs: null, result: null, isText }, "a").isText).toBe(expected);
  });

  it.each([undefined, "no"])("refuses an answer whose isText is %j", (isText) => {
    expect(() => readConflictVersions({ path: "a", base: null, ours: null, theirs: null, result: null, isText }, "a")).toThrow(
      /"isText" should be a boolean/,
    );
  });
});
