import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useWindowLayers } from "./useWindowLayers";

describe("the worktree manager's choice", () => {
  it("opens on the branch or commit it was asked for, and plainly when opened any other way", () => {
    const { result } = renderHook(() => useWindowLayers());
    act(() => result.current.openWorktrees({ branch: "feature/login" }));
    expect(result.current.overlay).toBe("worktrees");
    expect(result.current.worktreeChoice).toEqual({ branch: "feature/login" });

    // Closed by Escape or its button, then opened from the command bar: no stale choice.
    act(() => result.current.setOverlay(null));
    expect(result.current.worktreeChoice).toBeNull();
    act(() => result.current.openWorktrees({ commit: { hash: "a".repeat(40), shortHash: "aaaaaaa", subject: "Inicio" } }));
    expect(result.current.worktreeChoice?.commit?.shortHash).toBe("aaaaaaa");
    act(() => result.current.setOverlay("worktrees"));
    expect(result.current.overlay).toBe("worktrees");
    expect(result.current.worktreeChoice).toBeNull();
  });
});
