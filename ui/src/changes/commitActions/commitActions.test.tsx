import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backendError } from "../../shared/backend/errors";
import { ConfirmProvider } from "../../shared/confirm";
import type { HistoryEntry } from "../../shared/repository";
import { installFakeShell, removeFakeShell, type FakeShell } from "../../shared/testing/fakeShell";
import { repositoryStatus } from "../../shared/testing/fixtures";
import { useCommitActions, type CommitActionsOptions } from "./useCommitActions";

const status = repositoryStatus({ name: "r", root: "/r" });

function commit(parents: string[], subject = "Arreglo"): HistoryEntry {
  return { hash: "abcdef0123456789", shortHash: "abcdef0", parents, subject, refs: [], authorName: "", authorEmail: "", authoredAt: "", changedFiles: [] };
}

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell({ respond: () => Promise.resolve("") });
});
afterEach(() => {
  cleanup();
  removeFakeShell();
});

function Harness({ options, entry }: { options: CommitActionsOptions; entry: HistoryEntry }) {
  const actions = useCommitActions(options);
  return (
    <>
      <button type="button" onClick={() => actions.revert(entry)}>revert</button>
      <button type="button" onClick={() => actions.cherryPick(entry)}>pick</button>
      <button type="button" onClick={() => actions.resetToCommit(entry)}>reset</button>
      {actions.dialog}
    </>
  );
}

function setup(entry: HistoryEntry, reload: CommitActionsOptions["reloadRepository"] = () => Promise.resolve(status)) {
  const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
  const options: CommitActionsOptions = {
    status,
    showMessage: vi.fn(),
    showProgress: vi.fn(() => progress),
    reloadRepository: vi.fn(reload),
    onConflicts: vi.fn(),
  };
  render(
    <ConfirmProvider>
      <Harness options={options} entry={entry} />
    </ConfirmProvider>,
  );
  return { options, progress };
}

const calls = (name: string) => shell.calls.filter((call) => call.cmd === name).map((call) => call.args);

describe("commit actions", () => {
  it("reverts a merge commit with the first mainline after confirmation", async () => {
    const { progress } = setup(commit(["a", "b"]));
    await act(async () => fireEvent.click(screen.getByText("revert")));
    expect(screen.getByText("Se creará un nuevo commit para deshacer «Arreglo» usando la primera línea principal.")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Revertir commit" })));
    expect(calls("revert_commit")).toEqual([{ repoPath: "/r", commitHash: "abcdef0123456789", mainline: 1 }]);
    expect(progress.success).toHaveBeenCalledWith("Commit revertido con un nuevo commit.");
  });

  // The backend's answer to a stop on conflicts: its sentence, kind "conflict", Git's words as the detail.
  const conflictStop = (verb: "cherry-pick" | "revert") => ({
    message: `Git se detuvo por conflictos al ${verb === "revert" ? "revertir" : "aplicar"} el commit «abcdef0». Resuélvelos en Cambios y continúa, o aborta la operación.`,
    kind: "conflict",
    fromGit: true,
    detail: `error: could not ${verb === "revert" ? "revert" : "apply"} abcdef0... Arreglo\nhint: run "git ${verb} --continue"`,
  });

  it.each([
    ["cherry-pick", "the repository and the kind", "pick", "cherry_pick_commit", "Aplicar commit", { cherryPickInProgress: true }],
    ["revert", "the repository and the kind", "revert", "revert_commit", "Revertir commit", { revertInProgress: true }],
    ["cherry-pick", "the kind, the reload failing", "pick", "cherry_pick_commit", "Aplicar commit", null],
    ["revert", "the kind, the reload failing", "revert", "revert_commit", "Revertir commit", null],
  ] as const)("hands a conflicted %s to the changes view, told by %s", async (verb, _told, button, command, confirmLabel, state) => {
    shell.respondWith((cmd) => (cmd === command ? Promise.reject(conflictStop(verb)) : Promise.resolve("")));
    const conflicted = { ...status, ...state, files: [{ path: "a.txt", oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" }] };
    const { options, progress } = setup(commit(["a"], ""), () => (state === null ? Promise.reject(new Error("sin acceso")) : Promise.resolve(conflicted)));
    await act(async () => fireEvent.click(screen.getByText(button)));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: confirmLabel })));
    expect(options.onConflicts).toHaveBeenCalledWith(state === null ? null : "a.txt");
    expect(options.showMessage).toHaveBeenCalledWith(`El ${verb} tiene conflictos. Resuélvelos y continúa desde Cambios.`, "warning", undefined, undefined, { errorKind: "conflict" });
    expect(progress.error).not.toHaveBeenCalled();
    expect(progress.dismiss).toHaveBeenCalled();
  });

  it.each([
    ["pick", "cherry_pick_commit", "Aplicar commit"],
    ["revert", "revert_commit", "Revertir commit"],
  ] as const)("shows any other failure of «%s» as the backend's sentence, with Git's words as its details", async (button, command, confirmLabel) => {
    const missing = { message: "El commit «abcdef0123456789» no existe en este repositorio.", kind: "not-found", fromGit: true, detail: "fatal: bad object abcdef0123456789" };
    shell.respondWith((cmd) => (cmd === command ? Promise.reject(missing) : Promise.resolve("")));
    const { options, progress } = setup(commit(["a"]));
    await act(async () => fireEvent.click(screen.getByText(button)));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: confirmLabel })));
    expect(options.onConflicts).not.toHaveBeenCalled();
    expect(progress.error).toHaveBeenCalledWith(missing.message, undefined, expect.objectContaining({ errorKind: "not-found", details: missing.detail }));
  });

  it("shows the confirmation of a cherry-pick with the short hash for a commit without subject", async () => {
    setup(commit(["a"], ""));
    await act(async () => fireEvent.click(screen.getByText("pick")));
    expect(screen.getByText("Se aplicará «abcdef0» sobre la rama actual «main».")).toBeTruthy();
  });

  it("asks to acknowledge a hard reset and clears the acknowledgement when the mode changes", async () => {
    setup(commit(["a"]));
    fireEvent.click(screen.getByText("reset"));
    expect(screen.getByRole("button", { name: "Reset mixed" })).toBeTruthy();
    fireEvent.click(screen.getByRole("radio", { name: /Hard/ }));
    const apply = screen.getByRole("button", { name: "Reset hard" }) as HTMLButtonElement;
    expect(apply.disabled).toBe(true);
    fireEvent.click(screen.getByRole("checkbox", { name: "Entiendo que el reset hard puede eliminar cambios locales." }));
    expect(apply.disabled).toBe(false);
    fireEvent.click(screen.getByRole("radio", { name: /Soft/ }));
    fireEvent.click(screen.getByRole("radio", { name: /Hard/ }));
    expect((screen.getByRole("button", { name: "Reset hard" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("radio", { name: /Soft/ }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Reset soft" })));
    expect(calls("reset_to_commit")).toEqual([{ repoPath: "/r", commitHash: "abcdef0123456789", mode: "soft" }]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("keeps the reset dialog open when Git refuses, and says why above its buttons", async () => {
    const refusal = { message: "Git no pudo mover la rama.", kind: "git", fromGit: true, detail: "fatal: Could not reset index file to revision 'abcdef0'." };
    shell.respondWith((cmd) => (cmd === "reset_to_commit" ? Promise.reject(refusal) : Promise.resolve("")));
    const { progress } = setup(commit(["a"]));
    fireEvent.click(screen.getByText("reset"));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Reset mixed" })));
    const alert = screen.getByRole("alert");
    expect(alert.closest("[role=dialog]")).not.toBeNull();
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe("Git no pudo mover la rama.");
    expect(alert.querySelector("pre")?.textContent).toBe(refusal.detail);
    expect(alert.nextElementSibling?.tagName).toBe("FOOTER");
    expect(progress.error).toHaveBeenCalledWith("Git no pudo mover la rama.", undefined, expect.objectContaining({ details: refusal.detail }));
  });

  it("closes the reset dialog once the reset is done, and says apart that the repository could not be read again", async () => {
    const unreadable = backendError({ message: "No se pudo leer el repositorio.", kind: "io", fromGit: false });
    const { options, progress } = setup(commit(["a"]), () => Promise.reject(unreadable));
    fireEvent.click(screen.getByText("reset"));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Reset mixed" })));
    expect(calls("reset_to_commit")).toHaveLength(1);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(progress.success).toHaveBeenCalledWith("Reset mixed aplicado.");
    expect(progress.error).not.toHaveBeenCalled();
    expect(options.showMessage).toHaveBeenCalledWith("No se pudo leer el repositorio.", "error", undefined, undefined, expect.objectContaining({ errorKind: "io" }));
  });
});
