import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RepositoryStatus } from "../shared/repository";
import { historyEntry } from "../shared/testing/fixtures";
import { HistoryView, type HistoryViewProps } from "./HistoryView";

afterEach(cleanup);

const entry = historyEntry;

const status = (clean: boolean): RepositoryStatus => ({
  name: "repo",
  root: "/repo",
  branch: "main",
  ahead: 0,
  behind: 0,
  clean,
  mergeInProgress: false,
  rebaseInProgress: false,
  cherryPickInProgress: false,
  files: clean ? [] : [{ path: "a.txt", oldPath: null, status: "M", indexStatus: ".", worktreeStatus: "M", kind: "modified" }],
});

const history = [
  entry("ccccccc3", ["bbbbbbb2"], { refs: ["HEAD -> main", "tag: v1", "origin/main"], subject: "Tercero" }),
  entry("bbbbbbb2", ["aaaaaaa1"], { subject: "" }),
  entry("aaaaaaa1", [], { changedFiles: ["a.txt", "b.txt"] }),
];

function setup(overrides: Partial<HistoryViewProps> = {}) {
  const props: HistoryViewProps = {
    repoPath: "/repo",
    history,
    status: status(true),
    branches: [{ name: "main", current: true, upstream: null, ahead: 0, behind: 0 }],
    remotes: [{ name: "origin", fetchUrl: "https://example.com/r.git", pushUrl: "https://example.com/r.git" }],
    dataLoading: false,
    firstLoad: false,
    selection: null,
    onSelectCommit: vi.fn(),
    onSelectWorkingTree: vi.fn(),
    onClearSelection: vi.fn(),
    showMessage: vi.fn(),
    openExternalLink: vi.fn(async () => undefined),
    ...overrides,
  };
  render(<HistoryView {...props} />);
  return props;
}

describe("HistoryView", () => {
  it("moves the focus and the selection along the list with ↑ and ↓, from the working tree down and back", () => {
    const props = setup({ status: status(false) });
    const rows = within(screen.getByRole("listbox", { name: "Historial de commits y cambios sin confirmar" })).getAllByRole("option");
    rows[0].focus();
    fireEvent.keyDown(rows[0], { key: "ArrowDown" });
    expect(document.activeElement).toBe(rows[1]);
    expect(props.onSelectCommit).toHaveBeenLastCalledWith("ccccccc3", true);
    fireEvent.keyDown(rows[1], { key: "ArrowDown" });
    expect(document.activeElement).toBe(rows[2]);
    expect(props.onSelectCommit).toHaveBeenLastCalledWith("bbbbbbb2", true);
    fireEvent.keyDown(rows[2], { key: "ArrowUp" });
    fireEvent.keyDown(rows[1], { key: "ArrowUp" });
    expect(document.activeElement).toBe(rows[0]);
    expect(props.onSelectWorkingTree).toHaveBeenCalled();
    // Past the ends nothing moves.
    fireEvent.keyDown(rows[0], { key: "ArrowUp" });
    expect(document.activeElement).toBe(rows[0]);
  });

  it("shows one row per commit with its graph cell, chips and texts", () => {
    setup();
    const list = screen.getByRole("listbox", { name: "Historial de commits y cambios sin confirmar" });
    const rows = within(list).getAllByRole("option");
    expect(rows).toHaveLength(3);
    expect(rows[0].querySelector(".commit-graph-rail")).not.toBeNull();
    expect(within(rows[0]).getByLabelText("Rama actual (HEAD) main (local) origin/main (remota)")).toBeTruthy();
    expect(within(rows[1]).getByText("Sin mensaje")).toBeTruthy();
    expect(within(rows[2]).getByText("2 archivos")).toBeTruthy();
    expect(screen.getByText("3 de 3 commits")).toBeTruthy();
  });

  it.each([
    [true, ["Rama / etiqueta", "Grafo", "Mensaje", "Más reciente primero"]],
    [false, ["Rama / SHA / WIP", "Grafo", "Mensaje", "Más reciente primero"]],
  ])("names the columns in Spanish, each label with its full text as a title (references shown: %s)", (showCommitReferences, labels) => {
    setup({ showCommitReferences });
    const cells = Array.from(document.querySelectorAll<HTMLElement>(".history-header > span"));
    expect(cells.map((cell) => cell.textContent)).toEqual(labels);
    expect(cells.map((cell) => cell.title)).toEqual(labels);
  });

  it("filters by the search text and reports when nothing matches", () => {
    setup();
    fireEvent.change(screen.getByRole("searchbox", { name: "Buscar en el historial" }), { target: { value: "bbbb" } });
    expect(screen.getByText("1 de 3 commits")).toBeTruthy();
    fireEvent.change(screen.getByRole("searchbox", { name: "Buscar en el historial" }), { target: { value: "zzz" } });
    expect(screen.getByText("No encontramos commits")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Limpiar búsqueda del historial" }));
    expect(screen.getByText("3 de 3 commits")).toBeTruthy();
  });

  it("selects with clearing on click and without clearing on the context menu", () => {
    const props = setup();
    const rows = screen.getAllByRole("option");
    fireEvent.click(rows[1]);
    expect(props.onSelectCommit).toHaveBeenLastCalledWith("bbbbbbb2", true);
    fireEvent.contextMenu(rows[2]);
    expect(props.onSelectCommit).toHaveBeenLastCalledWith("aaaaaaa1", false);
    const menu = screen.getByRole("menu");
    expect(within(menu).getByRole("menuitem", { name: /Ver detalle/ })).toBeTruthy();
    expect(within(menu).getByRole("menuitem", { name: /Marcar para comparar/ }).hasAttribute("disabled")).toBe(true);
  });

  it("shows the working-tree entry for a dirty tree and moves the selection to it", () => {
    const props = setup({ status: status(false), selection: { kind: "commit", hash: "gone" } });
    expect(screen.getByText("Cambios sin commit")).toBeTruthy();
    expect(screen.getByText("+ 1 archivo")).toBeTruthy();
    expect(props.onSelectWorkingTree).toHaveBeenCalledWith(false);
  });

  it("drops a selected commit that left a clean repository's history", () => {
    const props = setup({ selection: { kind: "commit", hash: "gone" } });
    expect(props.onClearSelection).toHaveBeenCalled();
  });

  it("shows the empty state for a repository without commits", () => {
    setup({ history: [] });
    expect(screen.getByText(/Aún no hay commits locales en este repositorio\./)).toBeTruthy();
  });

  it("shows the skeleton during the first load", () => {
    setup({ firstLoad: true });
    expect(screen.getByLabelText("Cargando historial")).toBeTruthy();
  });

  it("hides tags with branches-only references and keeps the current mark", () => {
    setup({ showCommitReferences: false });
    const row = screen.getAllByRole("option")[0];
    expect(within(row).queryByText("v1")).toBeNull();
    expect(screen.getByText("Rama / SHA / WIP")).toBeTruthy();
  });

  it("warns when the start date is later than the end date", () => {
    setup();
    fireEvent.click(screen.getByRole("button", { name: /Filtros/ }));
    expect(screen.getByText("Los filtros se aplican sobre los últimos commits cargados.")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("button", { name: "Limpiar filtros" }).hasAttribute("disabled")).toBe(true);
    // Both calendars open on the same month, so only the order of the days differs.
    const pick = (label: "Desde" | "Hasta", day: string) => {
      fireEvent.click(screen.getByRole("button", { name: new RegExp(`^${label}: `) }));
      const calendar = screen.getByRole("dialog");
      const cell = within(calendar)
        .getAllByRole("gridcell")
        .find((candidate) => candidate.textContent === day && !candidate.classList.contains("is-outside"));
      fireEvent.click(cell as HTMLElement);
    };
    pick("Desde", "20");
    pick("Hasta", "10");
    expect(screen.getByRole("alert").textContent).toBe("La fecha inicial debe ser anterior o igual a la fecha final.");
    expect(screen.queryByText("Los filtros se aplican sobre los últimos commits cargados.")).toBeNull();
    pick("Hasta", "25");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("HistoryView Bitbucket authors", () => {
  it.each([
    ["https://ana@bitbucket.org/team/repo.git", "Bitbucket · clic derecho para abrir perfil"],
    ["git@BITBUCKET.org:team/repo.git", "Bitbucket · clic derecho para abrir perfil"],
    ["https://notbitbucket.org/team/repo.git", null],
    ["https://example.com/r.git", null],
  ])("classifies the remote %s by its host", (fetchUrl, hint) => {
    setup({ remotes: [{ name: "origin", fetchUrl, pushUrl: fetchUrl }], history: [entry("aaaaaaa1", [], { authorEmail: "ana@example.com" })] });
    const row = within(screen.getByRole("listbox", { name: "Historial de commits y cambios sin confirmar" })).getByRole("option");
    expect(row.querySelector(".commit-avatar")?.getAttribute("title") ?? null).toBe(hint);
  });
});
