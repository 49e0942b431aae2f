import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
import type { RepositoryStatus } from "../shared/repository";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";
import { filterStashes, StashesView } from "./StashesView";

describe("stash list", () => {
  it.each([
    ["", 2],
    ["WIP", 1],
    ["stash@{1}", 1],
    ["nada", 0],
  ])("searches %j", (search, count) => {
    const list = [
      { reference: "stash@{0}", message: "wip on main" },
      { reference: "stash@{1}", message: "" },
    ];
    expect(filterStashes(list, search)).toHaveLength(count);
  });
});

let shell: FakeShell;
const clean = repositoryStatus({ name: "r", root: "/r" });

beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell({
    respond: () => Promise.resolve(""),
  });
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

describe("StashesView", () => {
  async function setup(status: RepositoryStatus = clean) {
    const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
    const props = { repoPath: "/r", stashes: [{ reference: "stash@{0}", message: "" }], showMessage: vi.fn(), showProgress: vi.fn(() => progress), reloadRepository: vi.fn(() => Promise.resolve(status)) };
    await act(async () => {
      render(
        <ConfirmProvider>
          <StashesView {...props} variant="dialog" />
        </ConfirmProvider>,
      );
    });
    return { props, progress };
  }

  it("shows an empty subject as «Sin mensaje» and saves a stash with the text as typed", async () => {
    const { progress } = await setup();
    expect(screen.getByText("Sin mensaje")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("¿Qué estás guardando por ahora?"), { target: { value: " wip " } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Guardar stash" })));
    expect(shell.calls.filter((call) => call.cmd === "create_stash").map((call) => call.args)).toEqual([{ repoPath: "/r", message: " wip " }]);
    expect(progress.success).toHaveBeenCalledWith("Cambios guardados en un stash local.");
  });

  it("reports conflicts after applying a stash", async () => {
    const conflicted = { ...clean, clean: false, files: [{ path: "a", oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" }] };
    const { progress } = await setup(conflicted);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Aplicar" })));
    expect(progress.error).toHaveBeenCalledWith("Stash aplicado, pero Git detectó conflictos que debes resolver.", undefined, { errorKind: "conflict" });
  });

  const STAGED_PART_REFUSED = {
    message: "La parte preparada de stash@{0} choca con el estado actual del índice y Git no aplicó nada. El stash se conserva.",
    kind: "stash-index-conflict",
    fromGit: true,
    detail: "error: patch failed: comun.txt:1\nerror: comun.txt: patch does not apply\nconflicts in index. Try without --index.",
  };
  const confirmDialog = () => document.querySelector<HTMLElement>(".confirm-dialog");

  // The first call is refused as given; a call without the staged part succeeds.
  function refuseFirstCall(refusal: unknown) {
    shell.respondWith((cmd, args) => (cmd.endsWith("_stash") && args?.restoreIndex !== false ? Promise.reject(refusal) : Promise.resolve("")));
  }

  it.each([
    ["Aplicar", "apply_stash", "El stash se conserva.", "Stash aplicado con sus cambios sin preparar. Sigue disponible en la lista."],
    ["Aplicar y quitar", "pop_stash", "El stash se quitará de la lista solo si se aplica sin conflictos.", "Stash aplicado con sus cambios sin preparar y eliminado de la lista."],
  ])("after «%s» is refused for its staged part, offers applying it unstaged and does so once confirmed", async (label, command, keeping, done) => {
    const { progress, props } = await setup();
    refuseFirstCall(STAGED_PART_REFUSED);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: label })));
    // The sentence is the notice; Git's text is its details, never its visible message.
    expect(progress.error).toHaveBeenCalledWith(STAGED_PART_REFUSED.message, undefined, {
      repositoryPath: "/r",
      details: STAGED_PART_REFUSED.detail,
      errorKind: "stash-index-conflict",
    });
    const dialog = confirmDialog();
    expect(dialog).not.toBeNull();
    expect(within(dialog as HTMLElement).getByText("Aplicar sin la parte preparada")).toBeTruthy();
    expect(dialog?.textContent).toContain(
      `Git no puede restaurar la parte preparada de stash@{0} sobre el índice actual. Se aplicarán sus cambios sin preparar (solo los archivos nuevos quedarán añadidos al índice). ${keeping}`,
    );
    expect(shell.calls.filter((call) => call.cmd === command).map((call) => call.args)).toEqual([{ repoPath: "/r", reference: "stash@{0}", restoreIndex: true }]);

    await act(async () => fireEvent.click(within(dialog as HTMLElement).getByRole("button", { name: "Aplicar sin preparar" })));
    expect(shell.calls.filter((call) => call.cmd === command).map((call) => call.args)).toEqual([
      { repoPath: "/r", reference: "stash@{0}", restoreIndex: true },
      { repoPath: "/r", reference: "stash@{0}", restoreIndex: false },
    ]);
    expect(props.showProgress).toHaveBeenLastCalledWith(expect.stringContaining("sin la parte preparada"), "stash@{0}");
    expect(progress.success).toHaveBeenCalledWith(done);
    expect(confirmDialog()).toBeNull();
  });

  it("applies nothing more when the offer is cancelled", async () => {
    await setup();
    refuseFirstCall(STAGED_PART_REFUSED);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Aplicar y quitar" })));
    await act(async () => fireEvent.click(within(confirmDialog() as HTMLElement).getAllByRole("button", { name: "Cancelar" }).at(-1) as HTMLElement));
    expect(shell.calls.filter((call) => call.cmd === "pop_stash")).toHaveLength(1);
    expect(confirmDialog()).toBeNull();
  });

  it.each([
    ["Aplicar", { message: "Git aplicó el stash con conflictos: resuelve los archivos en conflicto en «Cambios». El stash sigue en la lista.", kind: "conflict", fromGit: true }],
    ["Aplicar y quitar", { message: "error: Your local changes to the following files would be overwritten by merge:", kind: "would-overwrite", fromGit: true }],
    ["Aplicar", { message: "conflicts in index. Try without --index.", kind: "git", fromGit: true }],
  ])("after any other failure of «%s» offers nothing", async (label, refusal) => {
    const { progress } = await setup();
    refuseFirstCall(refusal);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: label })));
    expect(progress.error).toHaveBeenCalledWith(refusal.message, undefined, { repositoryPath: "/r", errorKind: refusal.kind });
    expect(confirmDialog()).toBeNull();
    expect(shell.calls.filter((call) => call.cmd.endsWith("_stash"))).toHaveLength(1);
  });
});
