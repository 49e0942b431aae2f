// The selection an opening makes when the repository it leaves had changes: a clean repository
// opened from the palette, or switched to, shows its head, as one opened from the home view does.
import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { historyEntry } from "../shared/testing/fixtures";
import { calls, renderApp, settle, shellWith, statusOf, tab, withAppTestLifecycle } from "./appTestHarness";

withAppTestLifecycle();

const modified = { path: "a.txt", oldPath: null, status: ".M", indexStatus: ".", worktreeStatus: "M", kind: "modified" };
const cleanHistory = [historyEntry("bbbbbbbbb2", ["bbbbbbbbb1"], { refs: ["HEAD -> main"] }), historyEntry("bbbbbbbbb1", [])];
const inB = (args: Record<string, unknown> | undefined) => Object.values(args ?? {}).includes("/w/b");

async function fromPalette(query: string, meta: string) {
  fireEvent.keyDown(window, { key: "k", ctrlKey: true });
  fireEvent.change(screen.getByRole("combobox", { name: "Buscar comandos" }), { target: { value: query } });
  const option = within(screen.getByRole("listbox", { name: "Resultados de comandos" }))
    .getAllByRole("option")
    .find((row) => row.textContent?.endsWith(meta));
  expect(option).toBeDefined();
  await act(async () => fireEvent.click(option as HTMLElement));
}

describe("opening a clean repository from one with changes", () => {
  it.each([
    ["a saved repository chosen in the palette", false, () => fromPalette("/w/b", "Reciente")],
    ["an open tab chosen in the palette", true, () => fromPalette("/w/b", "Abierto")],
    ["a click on its tab", true, () => act(async () => fireEvent.click(screen.getByRole("tab", { name: /^b/ })))],
  ])("selects its head after %s", async (_, tabOpen, open) => {
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: tabOpen ? [tab("/w/a"), tab("/w/b")] : [tab("/w/a")], activeRepositoryPath: "/w/a" }),
      list_saved_repositories: () => [{ path: "/w/a", name: "a", lastOpenedAt: 2 }, ...(tabOpen ? [] : [{ path: "/w/b", name: "b", lastOpenedAt: 1 }])],
      remember_repository: () => [],
      inspect_repository: (args) => (inB(args) ? statusOf("/w/b") : { ...statusOf("/w/a"), clean: false, files: [modified] }),
      list_history: (args) => (inB(args) ? cleanHistory : [historyEntry("aaaaaaaaa1", [])]),
      current_head: (args) => (inB(args) ? "bbbbbbbbb2" : "aaaaaaaaa1"),
      get_commit_detail: () => new Promise(() => undefined),
    });
    await renderApp();
    expect(document.querySelector(".right-sidebar")?.textContent).toContain("1 archivo");

    await open();
    await settle();
    const rows = within(screen.getByRole("listbox", { name: "Historial de commits y cambios sin confirmar" })).getAllByRole("option");
    expect(rows.map((row) => row.getAttribute("aria-selected"))).toEqual(["true", "false"]);
    expect(rows[0].textContent).toContain("Commit bbbbbbbbb2");
    expect(calls(shell, "get_commit_detail").map((call) => call.args?.commitHash)).toContain("bbbbbbbbb2");
    expect(document.querySelector(".right-sidebar")?.textContent).not.toContain("0 archivos");
  });
});
