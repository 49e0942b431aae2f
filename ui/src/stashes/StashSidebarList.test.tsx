import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Workspace } from "../frame";
import { defaultExpanded } from "../frame/workspaceState";
import { sidebarListsOf } from "../main/sidebarLists";
import { emptyData, type RepositoryData } from "../session";
import { ConfirmProvider } from "../shared/confirm";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";

let shell: FakeShell;
const status = repositoryStatus({ name: "r", root: "/r" });
const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };

beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell({ respond: () => Promise.resolve("") });
  vi.clearAllMocks();
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

// Two stashes with one message, and one without a message.
const stashes = [
  { reference: "stash@{0}", message: "On main: wip" },
  { reference: "stash@{1}", message: "On main: wip" },
  { reference: "stash@{2}", message: "" },
];

function renderSidebar(data: Partial<RepositoryData> = {}) {
  const host = { repoPath: "/r", showProgress: vi.fn(() => progress), reloadRepository: vi.fn(() => Promise.resolve(status)), repositoryActionRunning: false };
  const lists = sidebarListsOf({ ...emptyData, firstLoad: false, stashes, ...data }, host);
  render(
    <ConfirmProvider>
      <Workspace
        status={status}
        view="changes"
        onViewChange={vi.fn()}
        terminalOpen={false}
        onToggleTerminal={vi.fn()}
        remoteActionRunning={false}
        onFetch={vi.fn()}
        onPull={vi.fn()}
        onPush={vi.fn()}
        onMerge={vi.fn()}
        onRebase={vi.fn()}
        onOpenManager={vi.fn()}
        onShowWorkingTree={vi.fn()}
        leftCollapsed={false}
        leftWidth={208}
        rightCollapsed={false}
        rightWidth={420}
        onLayoutChange={vi.fn()}
        expanded={{ ...defaultExpanded, stashes: true }}
        onToggleSection={vi.fn()}
        lists={lists}
        firstLoad={false}
        slots={{}}
      />
    </ConfirmProvider>,
  );
  return host;
}

const rows = () => Array.from(document.querySelectorAll<HTMLElement>(".sidebar-stash"));
const commands = (name: string) => shell.calls.filter((call) => call.cmd === name).map((call) => call.args);

async function openMenu(row: number) {
  fireEvent.click(within(rows()[row]).getByRole("button", { name: "Más acciones" }));
  return screen.getByRole("menu", { name: "Stash local" });
}

describe("the sidebar's stash rows", () => {
  it("show every stash by its reference, the message or «Sin mensaje», one row per reference", () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderSidebar();
    expect(rows().map((row) => [row.querySelector("code")?.textContent, row.querySelector(".sidebar-stash-message")?.textContent])).toEqual([
      ["stash@{0}", "On main: wip"],
      ["stash@{1}", "On main: wip"],
      ["stash@{2}", "Sin mensaje"],
    ]);
    expect(errors.mock.calls.flat().join(" ")).not.toMatch(/same key/);
    errors.mockRestore();
  });

  it("offer applying, applying and dropping, and dropping in the menu", async () => {
    renderSidebar();
    const menu = await openMenu(1);
    expect(menu.textContent).toContain("stash@{1} · On main: wip");
    expect(within(menu).getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["Aplicar stash", "Aplicar y quitar", "Eliminar stash"]);
  });

  it.each([
    ["Aplicar stash", "apply_stash", "Aplicando stash…", "Stash aplicado. Sigue disponible en la lista."],
    ["Aplicar y quitar", "pop_stash", "Aplicando y quitando stash…", "Stash aplicado y eliminado de la lista."],
  ])("«%s» runs %s on that row's reference and reloads the stashes", async (label, command, title, result) => {
    const host = renderSidebar();
    const menu = await openMenu(1);
    await act(async () => fireEvent.click(within(menu).getByRole("menuitem", { name: label })));
    expect(commands(command)).toEqual([{ repoPath: "/r", reference: "stash@{1}", restoreIndex: true }]);
    expect(host.showProgress).toHaveBeenCalledWith(title, "stash@{1}");
    expect(host.reloadRepository).toHaveBeenCalledWith("/r", { operation: "Stashes", lists: ["stashes"] });
    expect(progress.success).toHaveBeenCalledWith(result);
  });

  it("drops a stash only after the confirmation", async () => {
    renderSidebar();
    const menu = await openMenu(2);
    await act(async () => fireEvent.click(within(menu).getByRole("menuitem", { name: "Eliminar stash" })));
    expect(screen.getByText("Se eliminará stash@{2}.")).toBeTruthy();
    expect(commands("drop_stash")).toEqual([]);
    await act(async () => fireEvent.click(within(document.querySelector(".confirm-dialog") as HTMLElement).getByRole("button", { name: "Eliminar stash" })));
    expect(commands("drop_stash")).toEqual([{ repoPath: "/r", reference: "stash@{2}" }]);
    expect(progress.success).toHaveBeenCalledWith("Stash eliminado.");
  });

  it("disables the actions while the lists are read", async () => {
    renderSidebar({ loading: true });
    const menu = await openMenu(0);
    expect(within(menu).getAllByRole("menuitem").every((item) => (item as HTMLButtonElement).disabled)).toBe(true);
  });

  it("fall back to plain rows that still name each stash by its reference", () => {
    const list = sidebarListsOf({ ...emptyData, firstLoad: false, stashes }).find((item) => item.key === "stashes");
    expect(list?.rows).toBeUndefined();
    expect(list?.items).toEqual(["stash@{0} · On main: wip", "stash@{1} · On main: wip", "stash@{2} · Sin mensaje"]);
  });
});
