import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { commitClient } from "../shared/backend/clients";
import { ConfirmProvider } from "../shared/confirm";
import type { StatusEntry } from "../shared/repository";
import { repositoryStatus } from "../shared/testing/fixtures";
import { ConflictAlert } from "./ConflictAlert";

const conflicted = { path: "a.txt", oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" };
const prepared = { path: "a.txt", oldPath: null, status: "M ", indexStatus: "M", worktreeStatus: " ", kind: "staged" };

const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };

function alert(files: StatusEntry[], verb: "cherry-pick" | "revert" = "cherry-pick", pickInterrupted = false, pickAbortInterrupted = false) {
  return alertOver({ ...(verb === "revert" ? { revertInProgress: true } : { cherryPickInProgress: true }), pickInterrupted, pickAbortInterrupted, files });
}

/** The panel over a repository in the state `state` describes. */
function alertOver(state: Parameters<typeof repositoryStatus>[0]) {
  return render(
    <ConfirmProvider>
      <ConflictAlert
        status={repositoryStatus({ root: "/r", ...state })}
        busyPath={null}
        disabled={false}
        showProgress={vi.fn(() => progress)}
        reloadRepository={vi.fn(async () => undefined)}
        onDiff={vi.fn()}
        onResolve={vi.fn()}
        onStageResolved={vi.fn()}
        onShowHistory={vi.fn()}
        onOpenRebaseResolution={vi.fn()}
      />
    </ConfirmProvider>,
  );
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("ConflictAlert during a cherry-pick", () => {
  it.each([
    ["a file still conflicted", [conflicted], "Hay archivos que requieren resolución", "a.txt"],
    ["every conflict prepared", [prepared], "Cherry-pick pendiente", "Los conflictos ya están preparados. Continúa el cherry-pick para crear su commit, o abórtalo."],
  ])("with %s says what waits", (_, files, heading, text) => {
    alert(files);
    expect(screen.getByRole("region", { name: heading })).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.getByRole("button", { name: "Continuar cherry-pick" })).toBeTruthy();
  });
});

describe("ConflictAlert during a revert", () => {
  it.each([
    ["a file still conflicted", [conflicted], "Hay archivos que requieren resolución", "a.txt"],
    ["every conflict prepared", [prepared], "Revert pendiente", "Los conflictos ya están preparados. Continúa el revert para crear su commit, o abórtalo."],
  ])("with %s names the revert, never a cherry-pick", (_, files, heading, text) => {
    const { container } = alert(files, "revert");
    expect(screen.getByRole("region", { name: heading })).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.getByRole("button", { name: "Continuar revert" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Abortar revert" })).toBeTruthy();
    expect(container.textContent).not.toMatch(/cherry-pick/i);
  });
});

// Killed before its commit, a revert or cherry-pick leaves its result staged and nothing of Git's
// to continue: the panel says so and offers only the way back to the start.
describe("ConflictAlert for a pick interrupted before its commit", () => {
  it.each([
    ["revert", "Revert interrumpido", "Abortar revert", "Continuar revert"],
    ["cherry-pick", "Cherry-pick interrumpido", "Abortar cherry-pick", "Continuar cherry-pick"],
  ] as const)("of a %s offers its abort and the end that keeps the changes", (verb, heading, abort, absent) => {
    alert([prepared], verb, true);
    expect(screen.getByRole("region", { name: heading })).toBeTruthy();
    expect(screen.getByText(/se detuvo antes de crear su commit/)).toBeTruthy();
    expect(screen.getByText(/O termínalo conservando el índice y tus archivos tal como están\./)).toBeTruthy();
    expect(screen.getByRole("button", { name: abort })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Terminar y conservar cambios" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: absent })).toBeNull();
    expect(screen.queryByText(/Los conflictos ya están preparados/)).toBeNull();
  });
});

// Killed while it was being aborted, a pick may have nothing of its result left staged: the panel
// says the abort was interrupted and is to be run again, never that the pick left its result.
describe("ConflictAlert for a pick whose abort was interrupted", () => {
  it.each([
    ["revert", "Revert interrumpido", "Abortar revert", "Continuar revert"],
    ["cherry-pick", "Cherry-pick interrumpido", "Abortar cherry-pick", "Continuar cherry-pick"],
  ] as const)("of a %s says so and offers the abort and the end that keeps the changes", (verb, heading, abort, absent) => {
    alert([], verb, true, true);
    expect(screen.getByRole("region", { name: heading })).toBeTruthy();
    expect(
      screen.getByText(
        `Git se detuvo mientras abortaba este ${verb}, así que no se puede continuar. Aborta el ${verb} de nuevo para volver al punto de partida; tus cambios sin preparar y tus archivos sin seguimiento se conservan. O termínalo conservando el índice y tus archivos tal como están.`,
      ),
    ).toBeTruthy();
    expect(screen.queryByText(/se detuvo antes de crear su commit/)).toBeNull();
    expect(screen.getByRole("button", { name: abort })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Terminar y conservar cambios" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: absent })).toBeNull();
  });
});

// A rebase's step killed before its commit leaves CHERRY_PICK_HEAD beside the rebase: that is the
// rebase's step, and the panel offers none of a pick's ways out for it, only the rebase's.
describe("ConflictAlert while a rebase holds the repository", () => {
  it.each([
    ["its step staged", [prepared]],
    ["a file still conflicted", [conflicted]],
  ])("with %s offers no pick's buttons", (_, files) => {
    const { container } = alertOver({ rebaseInProgress: true, cherryPickInProgress: true, files });
    expect(screen.queryByRole("button", { name: /cherry-pick/i })).toBeNull();
    expect(screen.queryByRole("button", { name: "Terminar y conservar cambios" })).toBeNull();
    expect(container.textContent).not.toMatch(/cherry-pick/i);
    if (files[0].kind === "conflict") expect(screen.getByRole("button", { name: "Abrir resolución de rebase" })).toBeTruthy();
    else expect(container.textContent).toBe("");
  });
});

describe("The end of an interrupted pick that keeps the changes", () => {
  it("asks the backend to end the pick where it stands, without a confirmation", async () => {
    const end = vi.spyOn(commitClient, "endCherryPickKeepingChanges").mockResolvedValue(undefined);
    const abort = vi.spyOn(commitClient, "abortCherryPick").mockResolvedValue("");
    alert([prepared], "revert", true);
    fireEvent.click(screen.getByRole("button", { name: "Terminar y conservar cambios" }));
    await waitFor(() => expect(progress.success).toHaveBeenCalledWith("Revert terminado sin volver atrás."));
    expect(end).toHaveBeenCalledWith("/r");
    expect(abort).not.toHaveBeenCalled();
  });
});

describe("The abort of a pick", () => {
  const kept = "Antes de abortar el cherry-pick, lo que cambiaste mientras el cherry-pick estaba detenido se guardó, sin borrarlo, en «/r/.git/tarnwick-apartados/cherry-pick-1» (trabajo.txt).";
  it.each([
    ["kept nothing aside, says it is done", "", "success"],
    ["kept the user's work aside, says where, as a warning read whole", kept, "warning"],
  ] as const)("that %s", async (_, answer, shown) => {
    vi.spyOn(commitClient, "abortCherryPick").mockResolvedValue(answer);
    progress.success.mockClear();
    progress.warning.mockClear();
    alert([conflicted]);
    fireEvent.click(screen.getByRole("button", { name: "Abortar cherry-pick" }));
    const confirmation = await screen.findByRole("alertdialog", { name: "Abortar cherry-pick" });
    fireEvent.click(within(confirmation).getByRole("button", { name: "Abortar cherry-pick" }));
    if (shown === "warning") {
      await waitFor(() => expect(progress.warning).toHaveBeenCalledWith("Cherry-pick abortado.", kept));
      expect(progress.success).not.toHaveBeenCalled();
    } else {
      await waitFor(() => expect(progress.success).toHaveBeenCalledWith("Cherry-pick abortado."));
      expect(progress.warning).not.toHaveBeenCalled();
    }
  });
});
