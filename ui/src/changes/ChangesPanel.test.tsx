import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
import type { RepositoryStatus, StatusEntry } from "../shared/repository";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";
import { ChangesPanel } from "./ChangesPanel";

function entry(path: string, indexStatus: string, worktreeStatus: string, kind = "modified"): StatusEntry {
  return { path, oldPath: null, status: indexStatus + worktreeStatus, indexStatus, worktreeStatus, kind };
}

function statusWith(files: StatusEntry[], extra: Partial<RepositoryStatus> = {}): RepositoryStatus {
  return repositoryStatus({ root: "/r", clean: files.length === 0, files, ...extra });
}

const DIFF = "diff --git a/a.txt b/a.txt\nindex 1..2 100644\n--- a/a.txt\n+++ b/a.txt\n@@ -1,3 +1,3 @@\n one\n-two\n+TWO\n three\n";

let shell: FakeShell;
let progress: { success: Mock<(title: string, message?: string) => void>; warning: Mock<(title: string, message?: string) => void>; error: Mock<(title: string, message?: string) => void>; dismiss: Mock<() => void> };

beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell({
    respond: (cmd, args) => {
      if (cmd === "get_file_diff") return Promise.resolve({ path: args?.filePath, staged: "", unstaged: DIFF });
      return Promise.resolve(null);
    },
  });
  progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function setup(files: StatusEntry[], extra: Partial<RepositoryStatus> = {}) {
  const status = statusWith(files, extra);
  const props = {
    status,
    showMessage: vi.fn(),
    showProgress: vi.fn(() => progress),
    reloadRepository: vi.fn(() => Promise.resolve(status)),
    onShowHistory: vi.fn(),
    onResolveConflict: vi.fn(),
  };
  render(
    <ConfirmProvider>
      <ChangesPanel {...props} />
    </ConfirmProvider>,
  );
  return props;
}

const commandCalls = (name: string) => shell.calls.filter((call) => call.cmd === name).map((call) => call.args);

describe("ChangesPanel lists", () => {
  it("shows a file with both kinds of change in both lists and hides conflicts", () => {
    setup([entry("a.txt", "M", "M"), entry("c.txt", "U", "U", "conflict")]);
    expect(within(screen.getByRole("group", { name: "Sin preparar" })).getByText("a.txt")).toBeTruthy();
    expect(within(screen.getByRole("group", { name: "Preparados" })).getByText("a.txt")).toBeTruthy();
    expect(within(screen.getByRole("group", { name: "Archivos en conflicto" })).getByText("c.txt")).toBeTruthy();
    expect(within(screen.getByRole("group", { name: "Sin preparar" })).queryByText("c.txt")).toBeNull();
    expect(within(screen.getByRole("group", { name: "Preparados" })).queryByText("c.txt")).toBeNull();
  });

  it("explains empty lists and searches without hits", () => {
    setup([entry("a.txt", ".", "M")]);
    expect(screen.getByText("Prepara archivos para incluirlos en el commit.")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Buscar archivo…"), { target: { value: "zzz" } });
    expect(screen.getByText("No hay archivos que coincidan con tu búsqueda.")).toBeTruthy();
  });

  it("reads the clean repository's text", () => {
    setup([]);
    expect(screen.getByText("No hay cambios pendientes.")).toBeTruthy();
    expect(screen.getByText("Todo está guardado")).toBeTruthy();
  });
});

describe("ChangesPanel file actions", () => {
  it("stages a file with its path", async () => {
    const props = setup([entry("a.txt", ".", "M")]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar" })));
    expect(commandCalls("stage_file")).toEqual([{ repoPath: "/r", filePath: "a.txt", oldPath: null, markersConfirmed: false }]);
    expect(props.showProgress).toHaveBeenCalledWith("Preparando cambio…", "a.txt");
    expect(progress.success).toHaveBeenCalledWith("Cambio preparado para commit.");
  });

  it("stages every unstaged file one after another and stops at the first failure", async () => {
    shell.respondWith((cmd, args) =>
      cmd === "stage_file" && args?.filePath === "b.txt" ? Promise.reject(new Error("fatal: b")) : Promise.resolve(null),
    );
    setup([entry("a.txt", ".", "M"), entry("b.txt", ".", "M"), entry("c.txt", ".", "M")]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar todo" })));
    expect(commandCalls("stage_file").map((args) => args?.filePath)).toEqual(["a.txt", "b.txt"]);
    expect(progress.error).toHaveBeenCalledWith("fatal: b", undefined, { repositoryPath: "/r", record: false, errorKind: "other" });
  });

  it("deletes an untracked file only after confirmation, with its kind", async () => {
    setup([entry("n.txt", "?", "?", "untracked")]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Eliminar" })));
    expect(screen.getByText("Se eliminará «n.txt» de tu carpeta de trabajo.")).toBeTruthy();
    expect(commandCalls("discard_file")).toEqual([]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Eliminar archivo" })));
    expect(commandCalls("discard_file")).toEqual([{ repoPath: "/r", filePath: "n.txt", oldPath: null, kind: "untracked" }]);
  });
});

describe("ChangesPanel folder actions", () => {
  it("stages a folder from its menu with the folder's path", async () => {
    setup([entry("docs/a.md", ".", "M"), entry("docs/sub/b.md", "?", "?", "untracked")]);
    fireEvent.contextMenu(screen.getByRole("button", { name: "docs" }));
    expect(screen.getByRole("menu", { name: "Carpeta sin preparar" })).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("menuitem", { name: "Preparar carpeta" })));
    expect(commandCalls("change_repository_folder")).toEqual([{ repoPath: "/r", folderPath: "docs", action: "stage" }]);
    expect(progress.success).toHaveBeenCalledWith("Carpeta preparada para commit.", "docs");
  });

  it("counts the folder's files in the discard confirmation", async () => {
    setup([entry("docs/a.md", ".", "M"), entry("docs/sub/b.md", "?", "?", "untracked"), entry("src/x.ts", ".", "M")]);
    fireEvent.contextMenu(screen.getByRole("button", { name: "docs" }));
    await act(async () => fireEvent.click(screen.getByRole("menuitem", { name: "Descartar todos los cambios de la carpeta" })));
    expect(screen.getByText("Se descartarán todos los cambios de «docs» y sus subcarpetas (2 archivos).")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Descartar cambios" })));
    expect(commandCalls("change_repository_folder")).toEqual([{ repoPath: "/r", folderPath: "docs", action: "discard" }]);
  });

  it("says in Spanish that no application opens the item, once, with GIO's text as the detail", async () => {
    const text = "No se pudo abrir la ubicación local: No application is registered as handling this file";
    shell.respondWith((cmd) => (cmd === "open_repository_file" ? Promise.reject(new Error(text)) : Promise.resolve(null)));
    const props = setup([entry("docs/a.md", ".", "M")]);
    fireEvent.contextMenu(screen.getByRole("button", { name: "docs" }));
    await act(async () => fireEvent.click(screen.getByRole("menuitem", { name: "Abrir carpeta" })));
    expect(props.showMessage).toHaveBeenCalledWith(
      "No se pudo abrir la carpeta local.",
      "error",
      "No hay ninguna aplicación instalada para abrir este tipo de archivo.",
      undefined,
      { details: text },
    );
  });

  it("counts a single file of the folder in the singular", async () => {
    setup([entry("docs/a.md", ".", "M")]);
    fireEvent.contextMenu(screen.getByRole("button", { name: "docs" }));
    await act(async () => fireEvent.click(screen.getByRole("menuitem", { name: "Descartar todos los cambios de la carpeta" })));
    expect(screen.getByText("Se descartarán todos los cambios de «docs» y sus subcarpetas (1 archivo).")).toBeTruthy();
  });

  it("keeps the folder stash disabled while a cherry-pick is in progress", () => {
    setup([entry("docs/a.md", ".", "M")], { cherryPickInProgress: true });
    fireEvent.contextMenu(screen.getByRole("button", { name: "docs" }));
    expect((screen.getByRole("menuitem", { name: "Guardar carpeta en stash" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("ChangesPanel review pane", () => {
  async function openDiff() {
    await act(async () => fireEvent.click(screen.getByTitle("a.txt")));
    await screen.findByRole("button", { name: "Preparar hunk" });
  }
  // The changed row of line 2 has a box on each side: the removed line first.
  const lineBox = (side: "removed" | "added") => screen.getAllByRole("checkbox", { name: "Seleccionar línea 2" })[side === "removed" ? 0 : 1];

  it("stages one selected line with a patch that keeps the removed line as context", async () => {
    setup([entry("a.txt", ".", "M")]);
    await openDiff();
    await act(async () => fireEvent.click(lineBox("added")));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar líneas (1)" })));
    expect(commandCalls("apply_file_hunk")).toEqual([
      {
        repoPath: "/r",
        filePath: "a.txt",
        oldPath: null,
        patch: "diff --git a/a.txt b/a.txt\nindex 1..2 100644\n--- a/a.txt\n+++ b/a.txt\n@@ -1,3 +1,4 @@\n one\n two\n+TWO\n three\n",
        reverse: false,
      },
    ]);
    expect(progress.success).toHaveBeenCalledWith("Cambios seleccionados preparados para commit.");
  });

  it("stages the whole hunk with the hunk button even with lines selected", async () => {
    setup([entry("a.txt", ".", "M")]);
    await openDiff();
    await act(async () => fireEvent.click(lineBox("added")));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar hunk" })));
    expect(commandCalls("apply_file_hunk")[0]?.patch).toBe(DIFF);
  });

  it("discards selected lines after confirmation, in reverse on the work tree", async () => {
    setup([entry("a.txt", ".", "M")]);
    await openDiff();
    await act(async () => fireEvent.click(lineBox("removed")));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Descartar líneas (1)" })));
    expect(screen.getByText("Se descartará 1 líneas seleccionadas de «a.txt».")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Descartar cambios" })));
    expect(commandCalls("discard_file_hunk")).toEqual([
      {
        repoPath: "/r",
        filePath: "a.txt",
        oldPath: null,
        patch: "diff --git a/a.txt b/a.txt\nindex 1..2 100644\n--- a/a.txt\n+++ b/a.txt\n@@ -1,4 +1,3 @@\n one\n-two\n TWO\n three\n",
      },
    ]);
  });
});

describe("ChangesPanel review pane with what the viewer cannot show as Git wrote it", () => {
  it("builds the patch of a CRLF file from the diff text, carriage returns kept", async () => {
    const crlf = "diff --git a/w.txt b/w.txt\n--- a/w.txt\n+++ b/w.txt\n@@ -1,2 +1,3 @@\n uno\r\n+dos\r\n tres\r\n";
    shell.respondWith((cmd) => Promise.resolve(cmd === "get_file_diff" ? { path: "w.txt", staged: "", unstaged: crlf } : null));
    setup([entry("w.txt", ".", "M")]);
    await act(async () => fireEvent.click(screen.getByTitle("w.txt")));
    await act(async () => fireEvent.click(await screen.findByRole("checkbox", { name: "Seleccionar línea 2" })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar líneas (1)" })));
    expect(commandCalls("apply_file_hunk")[0]?.patch).toBe("diff --git a/w.txt b/w.txt\n--- a/w.txt\n+++ b/w.txt\n@@ -1,2 +1,3 @@\n uno\r\n+dos\r\n tres\r\n");
  });

  it("says so when the file cannot be read, and reads it again on request", async () => {
    let fail = true;
    shell.respondWith((cmd) =>
      cmd !== "get_file_diff" ? Promise.resolve(null) : fail ? Promise.reject("No se pudo leer a.txt.") : Promise.resolve({ path: "a.txt", staged: "", unstaged: DIFF }),
    );
    const props = setup([entry("a.txt", ".", "M")]);
    await act(async () => fireEvent.click(screen.getByTitle("a.txt")));
    expect(await screen.findByText("No se pudo cargar este archivo")).toBeTruthy();
    expect(props.showMessage).toHaveBeenCalledWith("No se pudo leer a.txt.", "error");
    fail = false;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Volver a intentar" })));
    expect(await screen.findByRole("button", { name: "Preparar hunk" })).toBeTruthy();
  });
});

describe("ChangesPanel conflicts", () => {
  it("offers to continue a cherry-pick and reloads with HEAD selected", async () => {
    const props = setup([], { cherryPickInProgress: true });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Continuar cherry-pick" })));
    expect(commandCalls("continue_cherry_pick")).toEqual([{ repoPath: "/r" }]);
    expect(props.reloadRepository).toHaveBeenCalledWith({ selectHead: true });
    expect(props.onShowHistory).toHaveBeenCalled();
  });

  it.each([
    ["cherry-pick", { cherryPickInProgress: true }, "Cherry-pick completado.", "Cherry-pick abortado."],
    ["revert", { revertInProgress: true }, "Revert completado.", "Revert abortado."],
  ] as const)("continues or aborts a stopped %s with its own texts", async (verb, state, continued, aborted) => {
    const props = setup([], state);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: `Continuar ${verb}` })));
    expect(commandCalls("continue_cherry_pick")).toEqual([{ repoPath: "/r" }]);
    expect(props.showProgress).toHaveBeenCalledWith(`Continuando ${verb}…`, "Creando el commit después de resolver los conflictos.");
    expect(progress.success).toHaveBeenCalledWith(continued);

    await act(async () => fireEvent.click(screen.getByRole("button", { name: `Abortar ${verb}` })));
    expect(screen.getByText(`Se cancelará el ${verb} pendiente y Git restaurará la rama al estado anterior.`)).toBeTruthy();
    const dialog = screen.getByRole("alertdialog");
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: `Abortar ${verb}` })));
    expect(commandCalls("abort_cherry_pick")).toEqual([{ repoPath: "/r", keepChanges: false }]);
    expect(props.showProgress).toHaveBeenCalledWith(`Abortando ${verb}…`, "Restaurando el estado anterior de la rama.");
    expect(progress.success).toHaveBeenCalledWith(aborted);
  });

  it("opens the conflict dialog for a conflicted file", () => {
    const props = setup([entry("c.txt", "U", "U", "conflict")]);
    fireEvent.click(screen.getByRole("button", { name: "Resolver" }));
    expect(props.onResolveConflict).toHaveBeenCalledWith("c.txt");
  });
});

describe("ChangesPanel review place after an action", () => {
  function setupWithReload(files: StatusEntry[], after: StatusEntry[]) {
    const props = setup(files);
    props.reloadRepository.mockImplementation(() => Promise.resolve(statusWith(after)));
    return props;
  }
  const reviewed = () => screen.queryByRole("region", { name: /^Revisión de / })?.getAttribute("aria-label") ?? null;

  it("stays on the file and reads it again after a hunk is staged while it still has changes", async () => {
    setupWithReload([entry("a.txt", ".", "M"), entry("b.txt", ".", "M")], [entry("a.txt", "M", "M"), entry("b.txt", ".", "M")]);
    await act(async () => fireEvent.click(screen.getByTitle("a.txt")));
    await screen.findByRole("button", { name: "Preparar hunk" });
    const reads = commandCalls("get_file_diff").length;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar hunk" })));
    expect(commandCalls("apply_file_hunk")).toHaveLength(1);
    expect(reviewed()).toBe("Revisión de a.txt");
    expect(screen.queryByText("Selecciona un archivo")).toBeNull();
    expect(commandCalls("get_file_diff").length).toBe(reads + 1);
  });

  it("moves to the next file of the list when the discarded file has no changes left", async () => {
    setupWithReload([entry("a.txt", ".", "M"), entry("b.txt", ".", "M")], [entry("b.txt", ".", "M")]);
    await act(async () => fireEvent.click(screen.getByTitle("a.txt")));
    await screen.findByRole("button", { name: "Preparar hunk" });
    const row = within(screen.getByRole("group", { name: "Sin preparar" })).getByText("a.txt").closest("li") as HTMLElement;
    await act(async () => fireEvent.click(within(row).getByRole("button", { name: "Descartar" })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Descartar cambios" })));
    expect(commandCalls("discard_file")).toHaveLength(1);
    expect(reviewed()).toBe("Revisión de b.txt");
    expect(commandCalls("get_file_diff").at(-1)?.filePath).toBe("b.txt");
  });

  it("keeps the scroll position of the diff when the same file and side are read again", async () => {
    const long = Array.from({ length: 80 }, (_, i) => ` linea ${i}`).join("\n");
    const diff = `diff --git a/a.txt b/a.txt\n--- a/a.txt\n+++ b/a.txt\n@@ -1,82 +1,82 @@\n-uno\n+UNO\n${long}\n-dos\n+DOS\n`;
    shell.respondWith((cmd) => Promise.resolve(cmd === "get_file_diff" ? { path: "a.txt", staged: "", unstaged: diff } : null));
    setupWithReload([entry("a.txt", ".", "M")], [entry("a.txt", "M", "M")]);
    await act(async () => fireEvent.click(screen.getByTitle("a.txt")));
    await screen.findByRole("button", { name: "Preparar hunk" });
    const scroller = () => document.querySelector(".review-pane .diff-hunks") as HTMLElement;
    scroller().scrollTop = 300;
    fireEvent.scroll(scroller());
    // The position a redraw would lose, without a scroll of the user's.
    scroller().scrollTop = 0;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar hunk" })));
    await act(async () => undefined);
    expect(reviewed()).toBe("Revisión de a.txt");
    expect(scroller().scrollTop).toBe(300);
  });
});

describe("ChangesPanel long lists", () => {
  // 2,000 changed files in 20 folders: 2,020 rows when every folder is open.
  const many = Array.from({ length: 2000 }, (_, i) => entry(`d${String(Math.floor(i / 100)).padStart(2, "0")}/f${String(i).padStart(4, "0")}.txt`, ".", "M"));
  const unstagedRows = () => document.querySelectorAll('[data-list="unstaged"] li[data-path]');

  it("mounts only the rows near the scrolled-to part, from the first frame on", () => {
    setup(many);
    const first = unstagedRows().length;
    expect(first).toBeGreaterThan(10);
    expect(first).toBeLessThan(200);
    expect(document.querySelector('li[data-path="d00/f0000.txt"]')).not.toBeNull();
    expect(document.querySelector('li[data-path="d19/f1999.txt"]')).toBeNull();

    const column = document.querySelector(".changes-lists") as HTMLElement;
    act(() => {
      column.scrollTop = 2020 * 26 - 400;
      fireEvent.scroll(column);
    });
    expect(document.querySelector('li[data-path="d19/f1999.txt"]')).not.toBeNull();
    expect(document.querySelector('li[data-path="d00/f0000.txt"]')).toBeNull();
    expect(unstagedRows().length).toBeLessThan(200);
  });

  it("mounts a screen of rows in a window not shown yet", () => {
    // The main window behind the start-up intro has no size: its first frame must not be one row.
    const shown = window.innerHeight;
    Object.defineProperty(window, "innerHeight", { configurable: true, value: 0 });
    try {
      setup(many);
      expect(unstagedRows().length).toBeGreaterThan(10);
      expect(unstagedRows().length).toBeLessThan(200);
    } finally {
      Object.defineProperty(window, "innerHeight", { configurable: true, value: shown });
    }
  });

  it("keeps folders closable and a short list whole", () => {
    setup(many);
    const head = within(document.querySelector('[data-folder="d00"]') as HTMLElement).getByRole("button");
    fireEvent.click(head);
    expect(head.getAttribute("aria-expanded")).toBe("false");
    expect(document.querySelector('li[data-path="d00/f0000.txt"]')).toBeNull();
    expect(document.querySelector('li[data-path="d01/f0100.txt"]')).not.toBeNull();
    cleanup();

    setup(many.slice(0, 250));
    expect(unstagedRows()).toHaveLength(250);
  });
});
