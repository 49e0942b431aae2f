import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GitBranch } from "../shared/backend/clients/branches";
import { idleState, type BranchActionState } from "./actionState";
import type { BranchActions } from "./branchActions";
import { BranchesView, branchCountText } from "./BranchesView";
import { BranchManagerDialog } from "./BranchManagerDialog";

afterEach(cleanup);

const branch = (name: string, extra: Partial<GitBranch> = {}): GitBranch => ({ name, current: false, upstream: null, ahead: 0, behind: 0, ...extra });
const branches = [branch("main", { current: true, upstream: "origin/main" }), branch("dev")];

function fakeActions() {
  return { create: vi.fn(() => Promise.resolve(true)), checkout: vi.fn(), remove: vi.fn() } as unknown as BranchActions & {
    create: ReturnType<typeof vi.fn>;
    checkout: ReturnType<typeof vi.fn>;
  };
}

function manager(state: Partial<BranchActionState> = {}, list = branches) {
  const actions = fakeActions();
  const onClose = vi.fn();
  render(<BranchManagerDialog branches={list} currentBranch="main" firstLoad={false} loading={false} state={{ ...idleState, ...state }} actions={actions} onClose={onClose} />);
  return { actions, onClose };
}

describe("branch manager", () => {
  it("creates from the start point with the name as typed to the action, which trims it", async () => {
    const { actions } = manager({ startPoint: "origin/dev" });
    expect(screen.getByText("La rama nueva se creará desde origin/dev y quedará activa en este workspace, sin seguimiento remoto.")).toBeTruthy();
    const input = screen.getByPlaceholderText("feature/nombre-de-la-rama") as HTMLInputElement;
    const submit = screen.getByRole("button", { name: "Nueva rama" });
    expect(submit).toHaveProperty("disabled", true);
    fireEvent.change(input, { target: { value: "  nueva  " } });
    fireEvent.click(submit);
    await vi.waitFor(() => expect(input.value).toBe(""));
    expect(actions.create).toHaveBeenCalledWith("  nueva  ", "origin/dev");
  });

  it("filters with its count and says when nothing matches", () => {
    manager();
    expect(screen.getByText("2 de 2")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Buscar ramas…"), { target: { value: " zz " } });
    expect(screen.getByText("No hay ramas que coincidan con “zz”.")).toBeTruthy();
    expect(screen.getByText("0 de 2")).toBeTruthy();
  });

  it("keeps the current branch's buttons off, shows the running action and closes on Escape", () => {
    const { actions, onClose } = manager({ branchKey: "delete:dev" });
    expect(screen.getByRole("button", { name: "Eliminando…" })).toHaveProperty("disabled", true);
    expect(screen.getAllByRole("button", { name: "Cambiar" }).every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
    expect(actions.checkout).not.toHaveBeenCalled();
  });

  it("says when the repository has no branch", () => {
    manager({}, []);
    expect(screen.getByText("Este repositorio todavía no tiene ramas locales.")).toBeTruthy();
  });
});

describe("branches view", () => {
  it.each([
    [1, "1 rama"],
    [3, "3 ramas"],
  ])("counts %i as %j", (count, text) => {
    expect(branchCountText(count)).toBe(text);
  });

  it("marks the current branch and switches to another", () => {
    const actions = fakeActions();
    render(<BranchesView branches={branches} currentBranch="main" firstLoad={false} loading={false} state={idleState} actions={actions} />);
    expect(screen.getByText("Actual").closest("li")?.getAttribute("data-branch")).toBe("main");
    expect(screen.getByText("Crear una rama también cambia tu workspace a esa rama.")).toBeTruthy();
    expect(screen.getByText("2 ramas")).toBeTruthy();
    fireEvent.click(screen.getAllByRole("button", { name: "Cambiar" })[1]);
    expect(actions.checkout).toHaveBeenCalledWith("dev");
  });
});
