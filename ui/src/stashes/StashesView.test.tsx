import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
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
    const progress = { success: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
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
});
