import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { type FakeShell } from "../shared/testing/fakeShell";
import { historyEntry } from "../shared/testing/fixtures";
import { calls, conflictEntry, renderApp, settle, shellWith, statusOf, tab, tabNames, toastText, type Handler, withAppTestLifecycle } from "./appTestHarness";

withAppTestLifecycle();

describe("App start", () => {
  it("reports readiness once, after the workspace state and the saved list settled", async () => {
    let releaseSaved!: (value: unknown) => void;
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: [] }),
      list_saved_repositories: () => new Promise((resolve) => (releaseSaved = resolve)),
      startup_ready: () => null,
    });
    await renderApp();
    expect(calls(shell, "startup_ready")).toHaveLength(0);
    await act(async () => releaseSaved([]));
    await settle();
    expect(calls(shell, "startup_ready")).toEqual([{ cmd: "startup_ready", args: {} }]);
    expect(screen.getByTestId("main-window").tagName).toBe("MAIN");
  });

  it("still reports once when the workspace state cannot be read, and shows the home view", async () => {
    const shell = shellWith({
      load_workspace_state: () => {
        throw "El workspace persistido está dañado: x";
      },
      list_saved_repositories: () => [],
      startup_ready: () => null,
    });
    await renderApp();
    expect(calls(shell, "startup_ready")).toHaveLength(1);
    expect(screen.getByText("Tu Git, claro desde el primer clic.")).toBeDefined();
    expect(tabNames()).toEqual([]);
  });

  it("logs a failed report and changes nothing else", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    shellWith({ load_workspace_state: () => ({}), list_saved_repositories: () => [] });
    await renderApp();
    expect(logged).toHaveBeenCalledWith("Tarnwick startup:", "Command startup_ready not found");
  });
});

describe("damaged local data", () => {
  const damagedWorkspace =
    "El workspace persistido está dañado: missing field `workspaceTab` at line 1 column 44. Archivo dañado: «/d/mosslantern.sqlite3». Se guardó una copia en «/d/workspace-state.damaged.json».";
  const damagedList =
    "La configuración local está dañada: EOF while parsing a value. Archivo dañado: «/d/repositories.json». Se guardó una copia en «/d/repositories.damaged.json».";
  const centre = () => JSON.parse(localStorage.getItem("mosslantern.notification-center.v1") ?? "[]") as Record<string, unknown>[];

  it("keeps a notice naming the damaged workspace file and its copy until the user closes it", async () => {
    shellWith({
      load_workspace_state: () => {
        throw damagedWorkspace;
      },
      list_saved_repositories: () => [],
      startup_ready: () => null,
    });
    await renderApp();
    await act(async () => void (await vi.advanceTimersByTimeAsync(60_000)));
    expect(toastText()).toContain("No se pudo leer el workspace guardado.");
    expect(toastText()).toContain("«/d/workspace-state.damaged.json»");
    expect(centre().filter((entry) => entry.problemKey === "local-data:workspace")).toMatchObject([
      { title: "No se pudo leer el workspace guardado.", active: true, message: damagedWorkspace },
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Cerrar el aviso de datos guardados" }));
    await act(async () => void (await vi.advanceTimersByTimeAsync(1_000)));
    expect(toastText()).not.toContain("No se pudo leer el workspace guardado.");
  });

  it("shows on the home view that the recent list could not be read, instead of an empty list", async () => {
    shellWith({
      load_workspace_state: () => ({ repositoryTabs: [] }),
      list_saved_repositories: () => {
        throw damagedList;
      },
      startup_ready: () => null,
    });
    await renderApp();
    const notice = screen.getAllByRole("alert").find((node) => node.classList.contains("home-empty"))!;
    expect(notice.textContent).toContain("No se pudo leer la lista de repositorios recientes.");
    expect(notice.textContent).toContain("«/d/repositories.damaged.json»");
    expect(screen.queryByText("Abre tu primer repositorio")).toBeNull();
    expect(centre().some((entry) => entry.problemKey === "local-data:saved-repositories")).toBe(true);
  });

  it("says that a save failed instead of dropping it", async () => {
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: [] }),
      list_saved_repositories: () => [],
      save_workspace_state: () => {
        throw "No se pudo guardar el workspace: disk I/O error";
      },
      startup_ready: () => null,
    });
    await renderApp();
    await act(async () => void (await vi.advanceTimersByTimeAsync(1_000)));
    expect(calls(shell, "save_workspace_state").length).toBeGreaterThan(0);
    expect(centre().filter((entry) => entry.title === "No se pudo guardar el workspace.")).toMatchObject([
      { type: "error", message: "No se pudo guardar el workspace: disk I/O error" },
    ]);
  });
});

describe("restore", () => {
  it("keeps the active tab and the last five of eight, then opens the active repository", async () => {
    const roots = ["/w/a", "/w/b", "/w/c", "/w/d", "/w/e", "/w/f", "/w/g", "/w/h"];
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: roots.map(tab), activeRepositoryPath: "/w/b", rightSidebarWidth: 900, uiZoom: 133 }),
      list_saved_repositories: () => [],
      inspect_repository: (args) => statusOf(String(args?.path)),
      startup_ready: () => null,
    });
    await renderApp();
    expect(tabNames()).toEqual(["b", "d", "e", "f", "g", "h"]);
    expect(calls(shell, "inspect_repository").map((call) => call.args)).toEqual([{ path: "/w/b" }]);
    expect(document.querySelector(".app-shell")?.className).toContain("is-workspace");
    expect(screen.getByRole("navigation", { name: "Controles del repositorio" }).textContent).toContain("b");
    expect(localStorage.getItem("mosslantern.ui-zoom")).toBe("130");
  });

  it("tells the user when stored tabs were cut to the limit", async () => {
    shellWith({
      load_workspace_state: () => ({ repositoryTabs: ["/1", "/2", "/3", "/4", "/5", "/6", "/7"].map(tab) }),
      list_saved_repositories: () => [],
    });
    await renderApp();
    expect(toastText()).toContain("Se restauraron hasta 6 pestañas. Cierra una para abrir otra.");
    expect(tabNames()).toEqual(["2", "3", "4", "5", "6", "7"]);
  });

  it("removes the tab of an active repository that cannot be opened and says why", async () => {
    shellWith({
      load_workspace_state: () => ({ repositoryTabs: [tab("/w/gone"), tab("/w/ok")], activeRepositoryPath: "/w/gone" }),
      list_saved_repositories: () => [],
      inspect_repository: () => {
        throw "La carpeta no existe.";
      },
    });
    await renderApp();
    expect(tabNames()).toEqual(["ok"]);
    expect(toastText()).toContain("No se pudo restaurar /w/gone: La carpeta no existe.");
    expect(document.querySelector(".app-shell")?.className).toContain("is-home");
  });

  it("saves the workspace 250 ms after a change, in the record's field order", async () => {
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: [tab("/w/a")], activeRepositoryPath: "/w/a" }),
      list_saved_repositories: () => [],
      inspect_repository: (args) => statusOf(String(args?.path)),
      save_workspace_state: () => null,
    });
    await renderApp();
    await act(async () => void (await vi.advanceTimersByTimeAsync(300)));
    const before = calls(shell, "save_workspace_state").length;
    fireEvent.click(screen.getByRole("button", { name: "Colapsar sidebar izquierdo" }));
    await act(async () => void (await vi.advanceTimersByTimeAsync(249)));
    expect(calls(shell, "save_workspace_state")).toHaveLength(before);
    await act(async () => void (await vi.advanceTimersByTimeAsync(1)));
    const saves = calls(shell, "save_workspace_state");
    expect(saves).toHaveLength(before + 1);
    const state = saves.at(-1)!.args!.state as Record<string, unknown>;
    expect(Object.keys(state).slice(0, 3)).toEqual(["repositoryTabs", "activeRepositoryPath", "workspaceTab"]);
    expect(state).toMatchObject({ repositoryTabs: [tab("/w/a")], activeRepositoryPath: "/w/a", isLeftSidebarCollapsed: true });
  });
});

describe("opening repositories", () => {
  it("refuses a seventh repository with six tabs open and no new tab", async () => {
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: ["/1", "/2", "/3", "/4", "/5", "/6"].map(tab) }),
      list_saved_repositories: () => [{ path: "/7", name: "siete", lastOpenedAt: 1 }],
    });
    await renderApp();
    fireEvent.click(screen.getByTitle("/7"));
    await settle();
    expect(toastText()).toContain("Ya tienes 6 pestañas abiertas. Cierra una para abrir otro repositorio.");
    expect(calls(shell, "inspect_repository")).toHaveLength(0);
    expect(tabNames()).toHaveLength(6);
  });

  it("opening an open repository from a new tab updates its tab and drops the new one", async () => {
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: [tab("/w/a"), tab("/w/b")] }),
      list_saved_repositories: () => [],
      "plugin:dialog|open": () => "/w/a",
      inspect_repository: (args) => statusOf(String(args?.path), "feature"),
      list_history: () => [],
      remember_repository: (args) => [{ path: args?.path, name: args?.name, lastOpenedAt: 1 }],
    });
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Nueva pestaña" }));
    expect(tabNames()).toEqual(["a", "b", "Nueva pestaña"]);
    const choices = screen.getByRole("list", { name: "Acciones de repositorio" });
    fireEvent.click(within(choices).getByRole("button", { name: /Abrir repositorio/ }));
    await settle();
    expect(calls(shell, "plugin:dialog|open")[0].args).toEqual({ directory: true, multiple: false, title: "Selecciona un repositorio Git" });
    expect(tabNames()).toEqual(["a", "b"]);
    expect(document.querySelector(".repo-tab.is-active .repo-tab-branch")?.textContent).toBe("feature");
    expect(calls(shell, "remember_repository")[0].args).toEqual({ path: "/w/a", name: "a" });
    expect(toastText()).toContain("a está listo.");
  });

  it("keeps the repository open when it cannot be remembered", async () => {
    shellWith({
      load_workspace_state: () => ({}),
      list_saved_repositories: () => [{ path: "/w/x", name: "x", lastOpenedAt: 1 }],
      inspect_repository: (args) => statusOf(String(args?.path)),
      list_history: () => [],
    });
    await renderApp();
    fireEvent.click(screen.getByTitle("/w/x"));
    await settle();
    expect(tabNames()).toEqual(["x"]);
    expect(toastText()).toContain("x está listo, pero no se pudo guardar en recientes.");
  });

  it("closing the active last tab switches to the tab on its left; closing the only tab goes home", async () => {
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: [tab("/w/a"), tab("/w/b")], activeRepositoryPath: "/w/b" }),
      list_saved_repositories: () => [],
      inspect_repository: (args) => statusOf(String(args?.path)),
    });
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Cerrar b" }));
    await settle();
    expect(calls(shell, "inspect_repository").at(-1)?.args).toEqual({ path: "/w/a" });
    expect(tabNames()).toEqual(["a"]);
    fireEvent.click(screen.getByRole("button", { name: "Cerrar a" }));
    await settle();
    expect(tabNames()).toEqual([]);
    expect(document.querySelector(".app-shell")?.className).toContain("is-home");
  });
});

describe("keyboard", () => {
  it("opens the palette with Ctrl+K and closes it with Ctrl+K from its field", async () => {
    shellWith({ load_workspace_state: () => ({}), list_saved_repositories: () => [] });
    await renderApp();
    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    const field = screen.getByRole("combobox", { name: "Buscar comandos" });
    fireEvent.keyDown(field, { key: "o", ctrlKey: true });
    expect(tabNames()).toEqual([]);
    fireEvent.keyDown(field, { key: "k", ctrlKey: true });
    expect(screen.queryByRole("combobox", { name: "Buscar comandos" })).toBeNull();
  });

  it("Escape closes the palette even when its field lost the focus", async () => {
    shellWith({ load_workspace_state: () => ({}), list_saved_repositories: () => [] });
    await renderApp();
    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    expect(screen.getByRole("combobox", { name: "Buscar comandos" })).toBeDefined();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByRole("combobox", { name: "Buscar comandos" })).toBeNull();
  });

  it("Ctrl+O opens a new tab with the chooser; Escape closes the chooser and keeps the tab", async () => {
    shellWith({ load_workspace_state: () => ({}), list_saved_repositories: () => [] });
    await renderApp();
    fireEvent.keyDown(window, { key: "O", ctrlKey: true });
    expect(screen.getByRole("heading", { name: "Prepara tu siguiente repositorio" })).toBeDefined();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("heading", { name: "Prepara tu siguiente repositorio" })).toBeNull();
    expect(tabNames()).toEqual(["Nueva pestaña"]);
  });
});

describe("history area", () => {
  const commit = (hash: string, parents: string[]) => historyEntry(hash, parents);
  const twoCommits = [commit("bbbbbbbbb2", ["aaaaaaaaa1"]), commit("aaaaaaaaa1", [])];

  function repositoryShell(handlers: Record<string, Handler>): FakeShell {
    return shellWith({
      load_workspace_state: () => ({ repositoryTabs: [tab("/w/a")], activeRepositoryPath: "/w/a" }),
      list_saved_repositories: () => [],
      inspect_repository: (args) => statusOf(String(args?.path)),
      list_history: () => twoCommits,
      current_head: () => "bbbbbbbbb2",
      get_commit_detail: () => new Promise(() => undefined),
      ...handlers,
    });
  }

  const rows = () => within(screen.getByRole("listbox", { name: "Historial de commits y cambios sin confirmar" })).getAllByRole("option");
  const toasts = () => Array.from(document.querySelectorAll(".toast-card")).map((node) => node.textContent ?? "");

  it("keeps the shown history when a reload cannot read it, and says why", async () => {
    let failHistory = false;
    repositoryShell({
      list_history: () => {
        if (failHistory) throw "fatal: no se pudo leer el historial";
        return twoCommits;
      },
      fetch_repository: () => null,
    });
    await renderApp();
    expect(rows()).toHaveLength(2);
    failHistory = true;
    fireEvent.click(screen.getByRole("button", { name: "Fetch" }));
    await settle();
    expect(rows()).toHaveLength(2);
    // The success of the fetch is shown first; the reason of the failure follows it.
    await act(async () => void (await vi.advanceTimersByTimeAsync(10_000)));
    expect(toasts().join()).toContain("fatal: no se pudo leer el historial");
    expect(rows()).toHaveLength(2);
  });

  // Thousands of references make the history follow the rest of the window in a later pass.
  const branchNames = Array.from({ length: 1200 }, (_, index) => `equipo/tarea-${index}`);
  const heavyHistory = [historyEntry("bbbbbbbbb2", ["aaaaaaaaa1"], { refs: ["HEAD -> main", ...branchNames] }), commit("aaaaaaaaa1", [])];

  it.each([
    ["names a loaded commit", twoCommits, "bbbbbbbbb2", ["true", "false"], ["bbbbbbbbb2"]],
    ["names no loaded commit", twoCommits, "fffffffff9", ["false", "false"], []],
    ["names a loaded commit that 1,200 branches point at", heavyHistory, "bbbbbbbbb2", ["true", "false"], ["bbbbbbbbb2"]],
  ])("selects the head after opening only when it %s", async (_, history, head, selected, detailCalls) => {
    const shell = repositoryShell({ list_history: () => history, current_head: () => head });
    await renderApp();
    expect(rows().map((row) => row.getAttribute("aria-selected"))).toEqual(selected);
    expect([...new Set(calls(shell, "get_commit_detail").map((call) => call.args?.commitHash))]).toEqual(detailCalls);
  });

  it.each([
    ["while the first load runs", () => new Promise(() => undefined), "Cargando historial"],
    ["beside a repository without commits", () => [], "Historial del repositorio"],
  ])("has no right sidebar %s", async (_, history, label) => {
    repositoryShell({ list_history: history, current_head: () => "" });
    await renderApp();
    expect(screen.getByRole("region", { name: label })).toBeDefined();
    expect(document.querySelector(".right-sidebar")).toBeNull();
    expect(screen.queryByRole("button", { name: "Colapsar sidebar derecho" })).toBeNull();
  });

  it("shows the right sidebar beside the commit list", async () => {
    repositoryShell({});
    await renderApp();
    expect(screen.getByRole("button", { name: "Colapsar sidebar derecho" })).toBeDefined();
  });

  it("keeps the search, the filters and the open filter panel across views until another repository opens", async () => {
    repositoryShell({
      load_workspace_state: () => ({ repositoryTabs: [tab("/w/a"), tab("/w/b")], activeRepositoryPath: "/w/a" }),
    });
    await renderApp();
    fireEvent.change(screen.getByRole("searchbox", { name: "Buscar en el historial" }), { target: { value: "bbbb" } });
    fireEvent.click(screen.getByRole("button", { name: /Filtros/ }));
    fireEvent.change(screen.getByPlaceholderText("src/… o nombre de archivo"), { target: { value: "a.txt" } });
    fireEvent.click(screen.getByRole("button", { name: "Cambios" }));
    await settle();
    expect(screen.queryByRole("searchbox", { name: "Buscar en el historial" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Historial" }));
    await settle();
    expect((screen.getByRole("searchbox", { name: "Buscar en el historial" }) as HTMLInputElement).value).toBe("bbbb");
    expect((screen.getByPlaceholderText("src/… o nombre de archivo") as HTMLInputElement).value).toBe("a.txt");
    expect(rows()).toHaveLength(1);
    const other = screen.getByRole("tab", { name: /^b/ });
    fireEvent.pointerDown(other, { button: 0, pointerId: 1, clientX: 10, clientY: 10 });
    fireEvent.pointerUp(other, { button: 0, pointerId: 1, clientX: 10, clientY: 10 });
    await settle();
    expect((screen.getByRole("searchbox", { name: "Buscar en el historial" }) as HTMLInputElement).value).toBe("");
    expect(screen.queryByPlaceholderText("src/… o nombre de archivo")).toBeNull();
    expect(rows()).toHaveLength(2);
  });

  it("moves the focus into a commit comparison and closes it with Escape", async () => {
    repositoryShell({
      compare_commits: () => ({ leftBranch: "aaaaaaaaa1", rightBranch: "bbbbbbbbb2", leftOnlyCommits: 0, rightOnlyCommits: 1, files: [], diff: "" }),
    });
    await renderApp();
    fireEvent.contextMenu(rows()[1]);
    fireEvent.click(screen.getByRole("menuitem", { name: /Marcar para comparar/ }));
    fireEvent.contextMenu(rows()[0]);
    fireEvent.click(screen.getByRole("menuitem", { name: /Comparar con aaaaaaa/ }));
    await settle();
    const dialog = screen.getByRole("dialog", { name: /aaaaaaa.*bbbbbbb/ });
    expect(dialog.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: /aaaaaaa.*bbbbbbb/ })).toBeNull();
  });

  it.each([
    ["revert", "Revertir commit", "Revertir commit", "revert_commit", { revertInProgress: true }],
    ["cherry-pick", "Cherry-pick commit", "Aplicar commit", "cherry_pick_commit", { cherryPickInProgress: true }],
  ])("opens Cambios with the conflict editor on the first conflicted file when a %s stops on conflicts", async (verb, item, confirmLabel, command, state) => {
    let stopped = false;
    const conflicted = () => ({ ...statusOf("/w/a"), clean: false, ...state, files: [conflictEntry("f.txt"), conflictEntry("g.txt")] });
    repositoryShell({
      inspect_repository: (args) => (stopped ? conflicted() : statusOf(String(args?.path))),
      [command]: () => {
        stopped = true;
        throw { message: `error: could not ${verb} bbbbbbb... Segundo`, kind: "git", fromGit: true };
      },
      get_conflict_versions: () => new Promise(() => undefined),
    });
    await renderApp();
    fireEvent.contextMenu(rows()[1]);
    fireEvent.click(screen.getByRole("menuitem", { name: new RegExp(`^${item}`) }));
    await settle();
    // Asked inside the shell, which carries the interface zoom, as every other dialog.
    expect(document.querySelector(".confirm-dialog")?.closest(".app-shell")).not.toBeNull();
    await act(async () => fireEvent.click(within(document.querySelector(".confirm-dialog") as HTMLElement).getByRole("button", { name: confirmLabel })));
    await settle();
    expect(screen.getByRole("button", { name: /^Cambios/ }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("dialog", { name: "f.txt" })).toBeTruthy();
    expect(toasts().join(" ")).toContain(`El ${verb} tiene conflictos. Resuélvelos y continúa desde Cambios.`);
  });

  describe("commit detail beside the list", () => {
    const headHistory = [historyEntry("bbbbbbbbb2", ["aaaaaaaaa1"], { refs: ["HEAD -> main"] }), commit("aaaaaaaaa1", [])];
    const detailOf = (args: Record<string, unknown> | undefined) => ({
      hash: String(args?.commitHash),
      shortHash: String(args?.commitHash).slice(0, 7),
      parents: ["aaaaaaaaa1"],
      subject: "Segundo",
      body: "",
      authorName: "Ana",
      authorEmail: "ana@example.com",
      authoredAt: "2026-03-03T10:00:00+00:00",
      files: [{ path: "a.txt", oldPath: null, status: "M" }],
    });

    it("keeps a half-written message edit while the right sidebar is collapsed", async () => {
      const shell = repositoryShell({ list_history: () => headHistory, get_commit_detail: detailOf });
      await renderApp();
      fireEvent.click(screen.getByRole("button", { name: "Acciones del commit" }));
      fireEvent.click(screen.getByRole("menuitem", { name: "Editar mensaje" }));
      fireEvent.change(screen.getByLabelText("Editar mensaje"), { target: { value: "Segundo, a medio escribir" } });
      const loads = calls(shell, "get_commit_detail").length;
      fireEvent.click(screen.getByRole("button", { name: "Colapsar sidebar derecho" }));
      await settle();
      expect(screen.queryByLabelText("Editar mensaje")).toBeNull();
      fireEvent.click(screen.getByRole("button", { name: "Expandir sidebar derecho" }));
      await settle();
      expect((screen.getByLabelText("Editar mensaje") as HTMLTextAreaElement).value).toBe("Segundo, a medio escribir");
      expect(calls(shell, "get_commit_detail")).toHaveLength(loads);
    });

    it("keeps an open commit diff when the view changes", async () => {
      repositoryShell({
        get_commit_detail: detailOf,
        get_commit_file_diff: (args) => ({ path: "a.txt", commitHash: args?.commitHash, parentHash: args?.parentHash, diff: "", contents: { before: "x\n", after: "x\n" } }),
      });
      await renderApp();
      fireEvent.click(screen.getByRole("button", { name: "Ver diferencias de a.txt" }));
      await settle();
      expect(screen.getByRole("dialog", { name: "a.txt" })).toBeDefined();
      fireEvent.click(screen.getByRole("button", { name: "Cambios" }));
      await settle();
      expect(screen.queryByRole("searchbox", { name: "Buscar en el historial" })).toBeNull();
      const dialog = screen.getByRole("dialog", { name: "a.txt" });
      expect(within(dialog).getByText("Commit bbbbbbb")).toBeDefined();
      expect(within(dialog).getByText("Base aaaaaaa")).toBeDefined();
    });
  });

  // On a history with merges the newest commits are shown before the walk of the whole history
  // orders them; the head is selected from them, and the walk's answer changes no selection.
  it.each([
    ["keeps the head selected and its detail loaded once", null, "merge0001"],
    ["keeps a commit the user selected meanwhile", 1, "side00001"],
  ])("selects the head from the newest commits while the full walk runs, and %s", async (_, clicked, kept) => {
    const newest = [commit("merge0001", ["base00001", "side00001"]), commit("side00001", ["base00001"]), commit("base00001", [])];
    let releaseWalk!: (value: unknown) => void;
    const shell = repositoryShell({
      list_newest_history: () => ({ complete: false, entries: newest }),
      list_history: () => new Promise((resolve) => (releaseWalk = resolve)),
      current_head: () => "merge0001",
      list_branches: () => [],
      list_remote_branches: () => [],
      list_stashes: () => [],
      list_tags: () => [],
      list_remotes: () => [],
      list_worktrees: () => [],
    });
    await renderApp();
    expect(releaseWalk).toBeDefined();
    const selected = () => rows().flatMap((row) => (row.getAttribute("aria-selected") === "true" ? [row.textContent ?? ""] : []));
    const details = () => calls(shell, "get_commit_detail").map((call) => call.args?.commitHash);
    expect(selected()).toEqual([expect.stringContaining("merge000")]);
    expect(details()).toContain("merge0001");
    if (clicked !== null) {
      fireEvent.click(rows()[clicked]);
      await settle();
    }
    const before = details();
    await act(async () => releaseWalk([newest[0], newest[2], newest[1]]));
    await settle();
    expect(selected()).toEqual([expect.stringContaining(kept.slice(0, 7))]);
    expect(details()).toEqual(before);
  });

  it("keeps the commit browser during a first commit whose status turns clean before the history arrives", async () => {
    const staged = { path: "a.txt", oldPath: null, status: "A.", indexStatus: "A", worktreeStatus: ".", kind: "added" };
    let committed = false;
    let releaseHistory!: (value: unknown) => void;
    repositoryShell({
      inspect_repository: (args) =>
        committed ? statusOf(String(args?.path)) : { ...statusOf(String(args?.path)), clean: false, files: [staged] },
      list_history: () => (committed ? new Promise((resolve) => (releaseHistory = resolve)) : []),
      current_head: () => (committed ? "aaaaaaaaa1" : ""),
      get_global_commit_identity: () => ({ name: "Ana", email: "ana@example.com", source: "global" }),
      commit_changes: () => {
        committed = true;
        return null;
      },
    });
    await renderApp();
    expect(rows()).toHaveLength(1);
    fireEvent.change(screen.getByPlaceholderText("Resumen (obligatorio)"), { target: { value: "Primero" } });
    fireEvent.click(screen.getByRole("button", { name: "Crear commit" }));
    await settle();
    expect(releaseHistory).toBeDefined();
    expect(screen.queryByText(/Aún no hay commits locales en este repositorio\./)).toBeNull();
    expect(screen.getByRole("listbox", { name: "Historial de commits y cambios sin confirmar" })).toBeDefined();
    expect(screen.getByText("Actualizando el historial…")).toBeDefined();
    await act(async () => releaseHistory([commit("aaaaaaaaa1", [])]));
    await settle();
    expect(screen.queryByText(/Aún no hay commits locales en este repositorio\./)).toBeNull();
    expect(rows()).toHaveLength(1);
    expect(rows()[0].getAttribute("aria-selected")).toBe("true");
  });
});

describe("reloads after actions", () => {
  const modified = { path: "a.txt", oldPath: null, status: ".M", indexStatus: ".", worktreeStatus: "M", kind: "modified" };
  // The lists of the open repository (not the recent list of the home view).
  const listCommands = (shell: FakeShell) =>
    shell.calls.map((call) => call.cmd).filter((cmd) => cmd.startsWith("list_") && cmd !== "list_saved_repositories").sort();
  const allLists = ["list_branches", "list_history", "list_remote_branches", "list_remotes", "list_stashes", "list_tags", "list_worktrees"];
  // An opening reads the newest commits first; in a history of one line they are the whole list.
  const openingLists = [...allLists.filter((cmd) => cmd !== "list_history"), "list_newest_history"].sort();

  it.each([
    ["staging every change reads the status alone", "Preparar todo", []],
    ["a fetch reads every list", "Fetch", allLists],
  ])("%s", async (_, button, lists) => {
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: [tab("/w/a")], activeRepositoryPath: "/w/a", workspaceTab: "changes" }),
      list_saved_repositories: () => [],
      inspect_repository: (args) => ({ ...statusOf(String(args?.path)), clean: false, files: [modified] }),
      list_history: () => [historyEntry("aaaaaaaaa1", [])],
      list_newest_history: () => ({ complete: true, entries: [historyEntry("aaaaaaaaa1", [])] }),
      list_branches: () => [{ name: "main", current: true }],
      list_remote_branches: () => [],
      list_stashes: () => [],
      list_tags: () => [],
      list_remotes: () => [],
      list_worktrees: () => [],
      current_head: () => "aaaaaaaaa1",
      stage_file: () => null,
      fetch_repository: () => null,
    });
    await renderApp();
    expect(listCommands(shell)).toEqual(openingLists);
    shell.calls.length = 0;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: button })));
    await settle();
    expect(calls(shell, "inspect_repository")).toHaveLength(1);
    expect(listCommands(shell)).toEqual(lists);
  });
});
