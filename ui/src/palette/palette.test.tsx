import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RepositoryStatus } from "../shared/repository";
import { CommandPalette, nextHighlight } from "./CommandPalette";
import { buildPaletteEntries, filterEntries, type PaletteActions, type PaletteInputs } from "./entries";
import { isTextTarget, shortcutFor } from "./shortcuts";

afterEach(cleanup);

const actions = (): PaletteActions =>
  new Proxy({} as PaletteActions, { get: (target, key) => ((target as unknown as Record<string | symbol, unknown>)[key] ??= vi.fn()) });

const status: RepositoryStatus = {
  name: "app",
  root: "/r/app",
  branch: "main",
  ahead: 2,
  behind: 1,
  clean: true,
  mergeInProgress: false,
  rebaseInProgress: false,
  cherryPickInProgress: false,
  files: [],
};

const inputs = (change: Partial<PaletteInputs> = {}): PaletteInputs => ({
  saved: [
    { path: "/r/app", name: "app", lastOpenedAt: 1 },
    { path: "/r/lib", name: "lib", lastOpenedAt: 2 },
  ],
  tabs: [
    { kind: "repository", root: "/r/app", name: "app", branch: "main" },
    { kind: "repository", root: "/r/tool", name: "tool", branch: "dev" },
  ],
  active: null,
  branches: [],
  remoteBranches: [],
  history: [],
  terminalOpen: false,
  remoteActionRunning: false,
  busy: false,
  dataLoading: false,
  mergeStored: false,
  rebaseStored: false,
  branchOperationRunning: false,
  githubRepository: null,
  rewrittenBranch: null,
  ...change,
});

describe("palette entries", () => {
  it("lists only the always-present entries without a repository, a saved and open repository once", () => {
    const entries = buildPaletteEntries(inputs(), actions());
    expect(entries.map((entry) => entry.id)).toEqual([
      "open-repository",
      "create-repository",
      "open-settings",
      "repository-%2Fr%2Fapp",
      "repository-%2Fr%2Flib",
      "open-tab-repository-%2Fr%2Ftool",
      "open-github-integration",
    ]);
    expect(entries[3].meta).toBe("Reciente");
    expect(entries[5].meta).toBe("Abierto");
  });

  it("finds actions by keyword and commits by hash prefix, without ranking", () => {
    const entries = buildPaletteEntries(
      inputs({
        active: status,
        branches: [{ name: "main", current: true, upstream: "origin/main", ahead: 2, behind: 1 }, { name: "feature", current: false, upstream: null, ahead: 0, behind: 0 }],
        history: [
          { hash: "abcdef1234", shortHash: "abcdef1", parents: [], subject: "", refs: [], authorName: "", authorEmail: "", authoredAt: "2024-05-01T10:00:00Z", changedFiles: [] },
        ],
      }),
      actions(),
    );
    // A plain substring test: "log" also matches the keyword "login".
    expect(filterEntries(entries, "log").map((entry) => entry.label)).toEqual(["Conectar cuenta de GitHub", "Ver historial"]);
    const commit = filterEntries(entries, "ABCDE");
    expect(commit.map((entry) => [entry.label, entry.description])).toEqual([["(sin mensaje)", "abcdef1 · Autor desconocido · 2024-05-01"]]);
    expect(filterEntries(entries, "feature").map((entry) => entry.label)).toEqual(["Cambiar a feature"]);
    // The current branch is disabled and therefore never listed.
    expect(filterEntries(entries, "rama actual")).toEqual([]);
    const pull = entries.find((entry) => entry.id === "pull-repository");
    const push = entries.find((entry) => entry.id === "push-repository");
    expect(pull?.description).toBe("Integrar 1 commit pendiente del remoto.");
    expect(push?.description).toBe("2 commits pendientes de publicar en origin/main.");
  });

  it.each([
    ["the branch list", { upstreamGone: true }, {}],
    ["the status", {}, { ahead: 0, upstream: "origin/main", upstreamGone: true }],
  ])("offers to publish a branch whose upstream is gone, as %s says", (_source, listed, change) => {
    const main = { name: "main", current: true, upstream: "origin/main", ahead: 0, behind: 0, ...listed };
    const entries = buildPaletteEntries(inputs({ active: { ...status, ahead: 0, ...change }, branches: [main] }), actions());
    expect(entries.find((entry) => entry.id === "push-repository")?.description).toBe("Publicar la rama actual en un remoto.");
  });

  it("disables the remote actions while busy", () => {
    const entries = buildPaletteEntries(inputs({ active: status, busy: true }), actions());
    const listed = filterEntries(entries, "").map((entry) => entry.id);
    expect(listed).not.toContain("fetch-repository");
    expect(listed).not.toContain("refresh-repository");
    expect(listed).toContain("workspace-history");
  });
});

describe("highlight", () => {
  it.each([
    [0, 5, "ArrowDown", 1],
    [4, 5, "ArrowDown", 0],
    [0, 5, "ArrowUp", 4],
    [3, 5, "Home", 0],
    [1, 5, "End", 4],
    [0, 0, "ArrowDown", 0],
  ])("from %i of %i with %s goes to %i", (current, count, key, expected) => {
    expect(nextHighlight(current, count, key)).toBe(expected);
  });

  it("reaches the first recent repository with three presses from the top, then runs it with Enter", () => {
    const run = actions();
    const entries = buildPaletteEntries(inputs(), run);
    const close = vi.fn();
    render(<CommandPalette open entries={entries} close={close} />);
    const field = screen.getByRole("combobox", { name: "Buscar comandos" });
    for (let press = 0; press < 3; press += 1) fireEvent.keyDown(field, { key: "ArrowDown" });
    expect(field.getAttribute("aria-activedescendant")).toBe("command-palette-item-repository-%2Fr%2Fapp");
    fireEvent.keyDown(field, { key: "Enter" });
    expect(close).toHaveBeenCalled();
    expect(run.openRecentRepository).toHaveBeenCalledWith("/r/app");
  });

  it("marks a saved repository whose folder could not be opened and offers to take it off the list", () => {
    const run = actions();
    const entries = buildPaletteEntries(inputs({ unavailable: ["/r/lib"] }), run);
    const close = vi.fn();
    render(<CommandPalette open entries={entries} close={close} />);
    fireEvent.change(screen.getByRole("combobox", { name: "Buscar comandos" }), { target: { value: "lib" } });
    expect(entries.filter((entry) => entry.group === "Repositorios").map((entry) => [entry.label, entry.meta])).toEqual([
      ["app", "Reciente"],
      ["lib", "No disponible"],
      ["Quitar de recientes", "No disponible"],
      ["tool", "Abierto"],
    ]);
    fireEvent.click(screen.getByRole("option", { name: /Quitar de recientes/ }));
    expect(run.forgetRecentRepository).toHaveBeenCalledWith("/r/lib");
    expect(run.openRecentRepository).not.toHaveBeenCalled();
  });

  it("shows the empty state and closes on Escape without running anything", () => {
    const close = vi.fn();
    render(<CommandPalette open entries={buildPaletteEntries(inputs(), actions())} close={close} />);
    const field = screen.getByRole("combobox", { name: "Buscar comandos" });
    act(() => void fireEvent.change(field, { target: { value: "zzzz" } }));
    expect(screen.getByText("No encontramos comandos")).toBeDefined();
    expect(screen.getByText("0 resultados")).toBeDefined();
    fireEvent.keyDown(field, { key: "Escape" });
    expect(close).toHaveBeenCalledTimes(1);
  });
});

describe("shortcuts", () => {
  const body = document.body;
  const input = document.createElement("input");
  const checkbox = Object.assign(document.createElement("input"), { type: "checkbox" });
  const combo = document.createElement("div");
  combo.setAttribute("role", "combobox");
  const state = { paletteOpen: false, hasRepository: true, guideShown: false };

  it.each([
    ["k", { ctrlKey: true }, body, state, "palette"],
    ["K", { metaKey: true }, input, state, "palette"],
    ["k", { ctrlKey: true }, combo, { ...state, paletteOpen: true }, "palette"],
    ["o", { ctrlKey: true }, body, state, "open"],
    ["o", { ctrlKey: true }, combo, { ...state, paletteOpen: true }, null],
    ["o", { ctrlKey: true }, input, state, null],
    ["o", { ctrlKey: true }, checkbox, state, "open"],
    ["j", { metaKey: true }, body, state, "terminal"],
    ["1", { ctrlKey: true }, body, state, "history"],
    ["2", { ctrlKey: true }, body, state, "changes"],
    ["j", { ctrlKey: true }, body, { ...state, hasRepository: false }, null],
    ["1", { ctrlKey: true }, body, { ...state, hasRepository: false }, null],
    ["k", {}, body, state, null],
    ["k", { ctrlKey: true }, body, { ...state, guideShown: true }, null],
  ] as const)("%s %o on %s", (key, modifiers, target, current, expected) => {
    const event = { key, ctrlKey: false, metaKey: false, ...modifiers, target };
    expect(shortcutFor(event, current)).toBe(expected);
  });

  it("treats editable content and text areas as text fields", () => {
    const editable = document.createElement("div");
    editable.setAttribute("contenteditable", "true");
    expect(isTextTarget(editable)).toBe(true);
    expect(isTextTarget(document.createElement("textarea"))).toBe(true);
    expect(isTextTarget(document.createElement("button"))).toBe(false);
  });
});
