import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GitBranch } from "../shared/backend/clients/branches";
import { idleState, type BranchActionState } from "./actionState";
import { localBranchRows, remoteBranchRows } from "./branchTree";
import { BRANCH_DRAG_TYPE, BranchTreeRows } from "./BranchTreeRows";
import { visibleRange } from "./useRowWindow";

afterEach(cleanup);

const branch = (name: string, extra: Partial<GitBranch> = {}): GitBranch => ({ name, current: false, upstream: null, ahead: 0, behind: 0, ...extra });

function draw(rows: ReturnType<typeof localBranchRows>, state: Partial<BranchActionState> = {}, syncRunning = false) {
  const props = { onToggle: vi.fn(), onLocal: vi.fn(), onRemote: vi.fn(), onMenu: vi.fn(), onCloseMenu: vi.fn(), onDropBranch: vi.fn() };
  render(
    <div style={{ overflowY: "auto" }}>
      <ul>
        <BranchTreeRows rows={rows} state={{ ...idleState, ...state }} currentBranch="main" syncRunning={syncRunning} {...props} />
      </ul>
    </div>,
  );
  return props;
}

describe("branch rows", () => {
  it("shows counts and tooltips; the current branch cannot be clicked but has a menu", () => {
    const props = draw(localBranchRows([branch("main", { current: true, ahead: 2, behind: 1 }), branch("dev")]));
    const current = screen.getByTitle("main · rama actual · clic derecho para opciones");
    expect(current).toHaveProperty("disabled", true);
    expect(current.textContent).toBe("main↑ 2 · ↓ 1");
    fireEvent.contextMenu(current.closest("li") as HTMLElement, { clientX: 5, clientY: 6 });
    expect(props.onMenu).toHaveBeenCalledWith("local", "main", 5, 6);
    fireEvent.click(screen.getByTitle("Cambiar a dev · clic derecho para opciones"));
    expect(props.onLocal).toHaveBeenCalledWith("dev");
  });

  it("shows the running checkout and disables every leaf meanwhile", () => {
    draw(localBranchRows([branch("main", { current: true }), branch("dev"), branch("qa")]), { branchKey: "switch:dev" });
    expect(screen.getByTitle("Cambiar a dev · clic derecho para opciones").textContent).toBe("devCambiando…");
    expect(screen.getByTitle("Cambiar a qa · clic derecho para opciones")).toHaveProperty("disabled", true);
  });

  it("disables remote-tracking leaves while a synchronisation runs and notes a remote without branches", () => {
    draw(remoteBranchRows(["origin/main"], [{ name: "origin", fetchUrl: "", pushUrl: "" }, { name: "vacio", fetchUrl: "", pushUrl: "" }]), {}, true);
    expect(screen.getByTitle("origin/main · crear o cambiar a su rama local")).toHaveProperty("disabled", true);
    expect(screen.getByText("Sin ramas descargadas. Usa Fetch en la barra superior.")).toBeTruthy();
  });

  it("drags a local branch onto another one, marking the target while over it", () => {
    const props = draw(localBranchRows([branch("main", { current: true }), branch("dev"), branch("qa")]));
    const row = (name: string) => document.querySelector(`li[data-branch="${name}"]`) as HTMLElement;
    const data = new Map<string, string>();
    const dataTransfer = {
      types: [BRANCH_DRAG_TYPE],
      setData: (type: string, value: string) => data.set(type, value),
      getData: (type: string) => data.get(type) ?? "",
      effectAllowed: "",
      dropEffect: "",
    };
    fireEvent.dragStart(row("dev"), { dataTransfer });
    expect(props.onCloseMenu).toHaveBeenCalled();
    fireEvent.dragOver(row("qa"), { dataTransfer });
    expect(row("qa").className).toContain("is-drop-target");
    fireEvent.dragLeave(row("qa"), { dataTransfer });
    expect(row("qa").className).not.toContain("is-drop-target");
    fireEvent.dragOver(row("main"), { dataTransfer });
    expect(row("main").className).toContain("is-drop-target");
    fireEvent.drop(row("main"), { dataTransfer });
    expect(props.onDropBranch).toHaveBeenCalledWith("dev", "main");
    expect(row("main").className).not.toContain("is-drop-target");
    // Without a drag under way, passing over a row marks nothing.
    fireEvent.dragOver(row("qa"), { dataTransfer });
    expect(row("qa").className).not.toContain("is-drop-target");
  });

  it("draws only the rows near the visible part of a long list, with spacers for the rest", () => {
    const rows = localBranchRows(Array.from({ length: 1000 }, (_, index) => branch(`rama-${String(index).padStart(4, "0")}`)));
    draw(rows);
    const drawn = document.querySelectorAll("li[data-row]");
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn.length).toBeLessThan(100);
    const spacers = document.querySelectorAll<HTMLLIElement>("li.branch-spacer");
    expect(spacers).toHaveLength(2);
    expect(spacers[1].style.height).toBe(`${(1000 - drawn.length) * 24}px`);
  });

  it.each([
    [1000, 0, 600, 24, [0, 64]],
    [1000, -2400, 600, 24, [64, 160]],
    [1000, -2450, 600, 24, [64, 160]],
    [1000, -23900, 600, 24, [960, 1000]],
    [1000, 2000, 600, 24, [0, 0]],
  ])("for %i rows at %i px in a %i px view draws the range %j", (count, top, view, height, range) => {
    expect(visibleRange(count, top, view, height)).toEqual(range);
  });
});
