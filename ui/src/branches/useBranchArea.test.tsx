import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GitBranch } from "../shared/backend/clients/branches";
import { ConfirmProvider } from "../shared/confirm";
import type { ShowMessage } from "../shared/notify";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { branchActionState } from "./actionState";
import { useBranchArea, type BranchAreaInput } from "./useBranchArea";

const GIT = "error: Your local changes to the following files would be overwritten by checkout:\n\tnúmeros.txt\nPlease commit your changes or stash them before you switch branches.\nAborting";
const SENTENCE = "Git se detuvo para no perder tus cambios sin commit en «números.txt». Haz un commit con esos cambios o guárdalos en un stash, y vuelve a intentarlo.";
const branch = (name: string, current = false): GitBranch => ({ name, current, upstream: null, ahead: 0, behind: 0 });

let shell: FakeShell;
beforeEach(() => {
  branchActionState.reset();
  // Git refuses every checkout over the changed file, the new branch's as well.
  shell = installFakeShell({ respond: (cmd) => (["create_branch", "checkout_branch"].includes(cmd) ? Promise.reject({ message: SENTENCE, kind: "would-overwrite", fromGit: true, detail: GIT }) : Promise.resolve(null)) });
});
afterEach(() => {
  cleanup();
  removeFakeShell();
});

// The branch area with its manager open from a branch's «Crear rama desde aquí».
function Area({ showMessage }: { showMessage: ShowMessage }) {
  const [managerOpen, setManagerOpen] = useState(true);
  const input: BranchAreaInput = {
    repoPath: "/r",
    statusBranch: "main",
    branches: [branch("main", true), branch("choque")],
    remoteBranches: [],
    remotes: [],
    firstLoad: false,
    loading: false,
    managerOpen,
    openManager: () => setManagerOpen(true),
    closeManager: () => setManagerOpen(false),
    reload: () => Promise.resolve(),
    showMessage,
    showProgress: (title, message) => {
      showMessage(title, "info", message);
      return {
        success: (done, text, options) => showMessage(done, "success", text, undefined, options),
        warning: (done, text, options) => showMessage(done, "warning", text, undefined, options),
        error: (failed, text, options) => showMessage(failed, "error", text, undefined, options),
        dismiss: vi.fn(),
      };
    },
    clearMessages: vi.fn(),
    syncRunning: false,
    comparisonLoading: false,
    flows: { compare: vi.fn() },
  };
  const area = useBranchArea(input);
  return area.overlays;
}

function open() {
  const showMessage = vi.fn<ShowMessage>();
  render(
    <ConfirmProvider>
      <Area showMessage={showMessage} />
    </ConfirmProvider>,
  );
  return { showMessage, manager: () => document.querySelector(".branch-manager") as HTMLElement | null };
}

describe("the branch manager's failures", () => {
  it("a branch created over a change the switch would overwrite: the manager stays open and says why, Git's words behind «Ver detalles»", async () => {
    const { showMessage, manager } = open();
    fireEvent.change(screen.getByPlaceholderText("feature/nombre-de-la-rama"), { target: { value: "nueva" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Nueva rama" })));
    const alert = await vi.waitFor(() => within(manager()!).getByRole("alert"));
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe(SENTENCE);
    expect(within(alert).getByText("Ver detalles").tagName).toBe("SUMMARY");
    expect(alert.querySelector("pre")?.textContent).toBe(GIT);
    // The typed name stays for another attempt; the window still hears of it (its centre keeps it).
    expect((screen.getByPlaceholderText("feature/nombre-de-la-rama") as HTMLInputElement).value).toBe("nueva");
    expect(showMessage).toHaveBeenCalledWith(SENTENCE, "error", undefined, undefined, expect.objectContaining({ details: GIT, errorKind: "would-overwrite" }));
    expect(shell.calls.map((call) => call.cmd)).toEqual(["create_branch"]);
  });

  it("«Cambiar» closes the manager as the checkout starts: its failure is the window's, not the manager's", async () => {
    const { showMessage, manager } = open();
    const row = manager()!.querySelector('[data-branch="choque"]') as HTMLElement;
    await act(async () => fireEvent.click(within(row).getByRole("button", { name: "Cambiar" })));
    await vi.waitFor(() => expect(showMessage).toHaveBeenCalledWith(SENTENCE, "error", undefined, undefined, expect.objectContaining({ details: GIT })));
    expect(manager()).toBeNull();
  });
});
