import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { calls, renderApp, settle, shellWith, statusOf, tab, type Handler, conflictEntry, conflictedMergeRecord, MERGE_WORKTREE, withAppTestLifecycle } from "./appTestHarness";

const conflict = conflictEntry;
const WORKTREE = MERGE_WORKTREE;
const record = conflictedMergeRecord;

function openRepository(extra: Record<string, Handler> = {}, status: Handler = (args) => statusOf(String(args?.path))) {
  return shellWith({
    load_workspace_state: () => ({ repositoryTabs: [tab("/w/a")], activeRepositoryPath: "/w/a" }),
    list_saved_repositories: () => [],
    inspect_repository: status,
    list_stashes: () => [],
    list_history: () => [],
    list_branches: () => [
      { name: "main", current: true, upstream: null, ahead: 0, behind: 0 },
      { name: "tema", current: false, upstream: null, ahead: 0, behind: 0 },
      { name: "destino", current: false, upstream: null, ahead: 0, behind: 0 },
    ],
    ...extra,
  });
}

const toolbarButton = (label: string) =>
  within(screen.getByRole("group", { name: "Integración" }))
    .getAllByRole("button")
    .find((button) => button.textContent?.trim() === label) as HTMLButtonElement | undefined;

withAppTestLifecycle();

describe("the merge flow in the window", () => {
  it("opens a recorded isolated merge at once; the toolbar resolves it, holds the rebase, and the notice reopens it", async () => {
    const shell = openRepository(
      { get_pending_merge: () => record },
      (args) => (args?.path === WORKTREE ? { ...statusOf(WORKTREE, "destino"), clean: false, mergeInProgress: true, files: [conflict("a.txt")] } : statusOf(String(args?.path))),
    );
    await renderApp();
    const dialog = screen.getByRole("dialog", { name: "Resolver merge" });
    expect(within(dialog).getByText("tema → destino")).toBeDefined();
    expect(within(dialog).getByText("1 pendiente")).toBeDefined();
    expect(calls(shell, "get_pending_merge").map((call) => call.args)).toEqual([{ repoPath: "/w/a" }]);

    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Cerrar merge" })));
    expect(screen.queryByRole("dialog", { name: "Resolver merge" })).toBeNull();
    const merge = toolbarButton("Resolver merge");
    expect(merge?.title).toBe("Merge en curso");
    expect(merge?.disabled).toBe(false);
    expect(toolbarButton("Rebase")?.disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: /^Notificaciones/ }));
    const centre = screen.getByRole("dialog", { name: "Notificaciones" });
    await act(async () => fireEvent.click(within(centre).getAllByRole("button", { name: "Continuar resolución" })[0]));
    await settle();
    expect(screen.getByRole("dialog", { name: "Resolver merge" })).toBeDefined();
    expect(screen.getByRole("button", { name: /^Cambios/, pressed: true })).toBeDefined();
  });

  it("keeps a recorded merge's dialog that opened on its own through the first press on its backdrop, and closes at the next", async () => {
    openRepository(
      { get_pending_merge: () => record },
      (args) => (args?.path === WORKTREE ? { ...statusOf(WORKTREE, "destino"), clean: false, mergeInProgress: true, files: [conflict("a.txt")] } : statusOf(String(args?.path))),
    );
    await renderApp();
    const press = async () => {
      const backdrop = document.querySelector(".merge-modal-backdrop") as HTMLElement;
      await act(async () => {
        fireEvent.mouseDown(backdrop);
        fireEvent.click(backdrop);
      });
    };
    // The press was aimed at the window under a dialog that was not there a moment before.
    await press();
    expect(screen.getByRole("dialog", { name: "Resolver merge" })).toBeDefined();
    await press();
    expect(screen.queryByRole("dialog", { name: "Resolver merge" })).toBeNull();
  });

  it("opens the merge dialog from the conflict notice of a merge in the workspace", async () => {
    openRepository({ get_pending_merge: () => null }, (args) => ({ ...statusOf(String(args?.path)), clean: false, mergeInProgress: true, files: [conflict("b.txt")] }));
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: /^Cambios/ }));
    await settle();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Abrir resolución de merge" })));
    const dialog = screen.getByRole("dialog", { name: "Resolver merge" });
    expect(within(dialog).getByText("b.txt")).toBeDefined();
    expect((within(dialog).getByRole("button", { name: "Continuar merge" }) as HTMLButtonElement).disabled).toBe(true);
    expect(toolbarButton("Rebase")?.disabled).toBe(true);
  });
});
