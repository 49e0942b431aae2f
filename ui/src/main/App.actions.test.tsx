import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { deferred } from "../shared/testing/fakeShell";
import { calls, renderApp, settle, shellWith, statusOf, tab, toastText, type Handler, withAppTestLifecycle } from "./appTestHarness";

const conflict = (path: string) => ({ path, oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" });
const CENTRE_KEY = "mosslantern.notification-center.v1";

// One repository, /w/a, open at start.
function openRepository(extra: Record<string, Handler> = {}, status: Handler = (args) => statusOf(String(args?.path))) {
  return shellWith({
    load_workspace_state: () => ({ repositoryTabs: [tab("/w/a")], activeRepositoryPath: "/w/a" }),
    list_saved_repositories: () => [],
    inspect_repository: status,
    list_stashes: () => [],
    list_history: () => [],
    ...extra,
  });
}

async function runCentreAction(label: string) {
  fireEvent.click(screen.getByRole("button", { name: /^Notificaciones/ }));
  const centre = screen.getByRole("dialog", { name: "Notificaciones" });
  await act(async () => fireEvent.click(within(centre).getAllByRole("button", { name: label })[0]));
  await settle();
}

withAppTestLifecycle();

describe("notification actions", () => {
  it("Resolver conflictos shows the changes and opens the first conflicted file in the conflict editor", async () => {
    const shell = openRepository({ get_conflict_versions: (args) => ({ path: args?.filePath, base: "a\n", ours: "b\n", theirs: "c\n", result: "r\n", isText: true }) }, (args) => ({ ...statusOf(String(args?.path)), clean: false, files: [conflict("b/uno.txt"), conflict("dos.txt")] }));
    await renderApp();
    await runCentreAction("Resolver conflictos");
    const editor = screen.getByRole("dialog", { name: "b/uno.txt" });
    expect(within(editor).getByText("1 de 2 archivos en conflicto")).toBeDefined();
    expect(screen.getByRole("button", { name: /^Cambios/, pressed: true })).toBeDefined();
    expect(calls(shell, "get_conflict_versions").map((call) => call.args?.filePath)).toEqual(["b/uno.txt"]);
  });

  it.each([
    [
      "a compatible Git is reported ready",
      () => ({ version: "git version 2.43.0", installed: true, compatible: true, error: null }),
      "git version 2.43.0 está listo para trabajar.",
    ],
    [
      "an unusable Git reports its error",
      () => ({ version: "git version 2.20.0", installed: true, compatible: false, error: "Tarnwick necesita Git 2.25.0 o posterior." }),
      "Tarnwick necesita Git 2.25.0 o posterior.",
    ],
    [
      "a failed check points to the settings",
      () => {
        throw "sin respuesta";
      },
      "No se pudo comprobar Git. Abre Ajustes > Git.",
    ],
  ] as [string, Handler, string][])("configure-git checks Git again: %s", async (_case, environment, expected) => {
    localStorage.setItem(
      CENTRE_KEY,
      JSON.stringify([{ id: "n1", type: "error", title: "Git no está disponible", occurredAt: Date.now(), status: "unread", active: false, action: { kind: "configure-git", label: "Revisar Git" } }]),
    );
    const shell = openRepository({ get_git_environment: environment });
    await renderApp();
    const before = calls(shell, "get_git_environment").length;
    await runCentreAction("Revisar Git");
    expect(calls(shell, "get_git_environment")).toHaveLength(before + 1);
    expect(toastText()).toContain(expected);
  });
});

describe("stashes", () => {
  it("the command bar's Stash and the palette's Abrir stash show the stash view", async () => {
    openRepository();
    await renderApp();
    const bar = screen.getByRole("navigation", { name: "Controles del repositorio" });
    fireEvent.click(within(bar).getByRole("button", { name: "Stash" }));
    expect(document.querySelector(".stashes-header")).not.toBeNull();

    fireEvent.click(screen.getByRole("button", { name: /^Historial/ }));
    expect(document.querySelector(".stashes-header")).toBeNull();
    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    fireEvent.click(screen.getByRole("option", { name: /Abrir stash/ }));
    expect(document.querySelector(".stashes-header")).not.toBeNull();
  });
});

describe("creating a repository", () => {
  it("keeps the dialog on Escape and the new tab off while it runs, then frees both", async () => {
    const created = deferred<unknown>();
    shellWith({
      load_workspace_state: () => ({}),
      list_saved_repositories: () => [],
      init_repository: () => created.promise,
      inspect_repository: (args) => statusOf(String(args?.path)),
      remember_repository: (args) => [{ path: args?.path, name: args?.name, lastOpenedAt: 1 }],
    });
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Crear repositorio" }));
    const dialog = screen.getByRole("dialog", { name: "Crear un repositorio" });
    fireEvent.change(within(dialog).getByPlaceholderText("Mi proyecto"), { target: { value: "nuevo" } });
    fireEvent.change(within(dialog).getByPlaceholderText("Elige la carpeta de destino"), { target: { value: "/w" } });
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Crear repositorio" })));
    await settle();
    const newTab = screen.getByRole("button", { name: "Nueva pestaña" });
    expect(newTab).toHaveProperty("disabled", true);

    fireEvent.keyDown(within(dialog).getByRole("button", { name: "Creando…" }), { key: "Escape" });
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.keyDown(window, { key: "o", ctrlKey: true });
    expect(screen.getByRole("dialog", { name: "Crear un repositorio" })).toBe(dialog);
    expect(Array.from(document.querySelectorAll(".repo-tab-name")).map((node) => node.textContent)).toEqual(["Nueva pestaña"]);

    await act(async () => created.resolve("/w/nuevo"));
    await settle();
    expect(screen.queryByRole("dialog", { name: "Crear un repositorio" })).toBeNull();
    expect(screen.getByRole("button", { name: "Nueva pestaña" })).toHaveProperty("disabled", false);
    fireEvent.click(screen.getByRole("button", { name: "Nueva pestaña" }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("heading", { name: "Prepara tu siguiente repositorio" })).toBeNull();
  });

  it("shows the local destination's tip beside the title, and Escape hides only the tip", async () => {
    shellWith({ load_workspace_state: () => ({}), list_saved_repositories: () => [] });
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Crear repositorio" }));
    const dialog = screen.getByRole("dialog", { name: "Crear un repositorio" });
    const info = within(dialog).getByRole("button", { name: "Información sobre el destino" });
    fireEvent.click(info);
    const tip = within(dialog).getByRole("note", { name: "Información sobre el destino" });
    expect(tip.textContent).toBe(
      "Solo en este equipoSe crea aquí con git init; no se conecta ni se publica.La rama y los archivos elegidos se crean localmente y quedan sin preparar.",
    );
    fireEvent.keyDown(info, { key: "Escape" });
    expect(within(dialog).queryByRole("note")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Crear un repositorio" })).toBe(dialog);
  });
});

describe("a repository whose folder went away", () => {
  const GONE = "El repositorio seleccionado ya no está disponible.";
  const gone = () => {
    throw { message: GONE, kind: "repository-unavailable" };
  };
  const panel = () => screen.queryByRole("region", { name: /No se puede abrir/ });

  it("its card on the home view says No disponible, from the list's answer and after a failed open", async () => {
    shellWith({
      load_workspace_state: () => ({}),
      list_saved_repositories: () => [
        { path: "/w/ido", name: "ido", lastOpenedAt: 1, missing: true },
        { path: "/w/b", name: "b", lastOpenedAt: 1 },
        { path: "/w/c", name: "c", lastOpenedAt: 1 },
      ],
      inspect_repository: (args) => (args?.path === "/w/b" ? gone() : statusOf(String(args?.path))),
    });
    await renderApp();
    const marked = () =>
      Array.from(document.querySelectorAll(".recent-card"))
        .filter((card) => card.querySelector(".recent-card-unavailable")?.textContent === "No disponible")
        .map((card) => card.querySelector(".recent-card-name")?.textContent);
    expect(marked()).toEqual(["ido"]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: /^b\b/ })));
    await settle();
    expect(marked()).toEqual(["ido", "b"]);
  });

  it("switching to its tab shows why at once, in place of the lists of the repository left", async () => {
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: [tab("/w/a"), tab("/w/b")], activeRepositoryPath: "/w/a" }),
      list_saved_repositories: () => [{ path: "/w/b", name: "b", lastOpenedAt: 1 }],
      inspect_repository: (args) => (args?.path === "/w/b" ? gone() : statusOf(String(args?.path))),
      list_history: () => [],
      forget_repository: () => [],
    });
    await renderApp();
    await act(async () => fireEvent.click(screen.getByRole("tab", { name: /^b/ })));
    await settle();
    const shown = panel()!;
    expect(within(shown).getByRole("heading").textContent).toBe("No se puede abrir «b»");
    expect(within(shown).getByRole("alert").textContent).toBe(GONE);
    expect(shown.querySelector("code")?.textContent).toBe("/w/b");
    expect(document.querySelector(".repo-tab.is-active .repo-tab-name")?.textContent).toBe("b");
    expect(document.querySelectorAll("[class*=skeleton]")).toHaveLength(0);

    await act(async () => fireEvent.click(within(shown).getByRole("button", { name: "Quitar de recientes" })));
    await settle();
    expect(calls(shell, "forget_repository").map((call) => call.args)).toEqual([{ path: "/w/b" }]);
    expect(within(panel()!).queryByRole("button", { name: "Quitar de recientes" })).toBeNull();

    await act(async () => fireEvent.click(within(panel()!).getByRole("button", { name: "Cerrar pestaña" })));
    await settle();
    expect(panel()).toBeNull();
    expect(Array.from(document.querySelectorAll(".repo-tab-name")).map((node) => node.textContent)).toEqual(["a"]);
    expect(document.querySelector(".app-shell")?.className).toContain("is-workspace");
  });

  it("the open repository shows why as soon as a reload finds its folder gone; other failures leave it shown", async () => {
    let answer: Handler = (args) => ({ ...statusOf(String(args?.path)), clean: false, files: [conflict("x")] });
    openRepository({ fetch_repository: () => null }, (args) => answer(args));
    await renderApp();
    const fetch = () => within(screen.getByRole("navigation", { name: "Controles del repositorio" })).getByRole("button", { name: "Fetch" });

    answer = () => {
      throw "fatal: index file corrupt";
    };
    await act(async () => fireEvent.click(fetch()));
    await settle();
    expect(panel()).toBeNull();
    expect(document.querySelector(".app-shell")?.className).toContain("is-workspace");

    answer = gone;
    await act(async () => fireEvent.click(fetch()));
    await settle();
    expect(within(panel()!).getByRole("alert").textContent).toBe(GONE);
    expect(document.querySelector(".app-shell")?.className).not.toContain("is-workspace");

    answer = (args) => statusOf(String(args?.path));
    await act(async () => fireEvent.click(within(panel()!).getByRole("button", { name: "Reintentar" })));
    await settle();
    expect(panel()).toBeNull();
    expect(document.querySelector(".app-shell")?.className).toContain("is-workspace");
  });
});
