import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GitWorktree } from "../shared/backend/clients/worktrees";
import { worktreeRecord } from "../shared/testing/fixtures";
import { WorktreeSidebarList, worktreeSidebarLabel } from "./WorktreeSidebarList";

afterEach(cleanup);

const worktree = (path: string, change: Partial<GitWorktree> = {}): GitWorktree =>
  worktreeRecord(path, { head: "abcdef1234", shortHead: "abcdef1", ...change });

describe("the sidebar's worktree rows", () => {
  it.each<[string, Partial<GitWorktree>, string]>([
    ["a branch", { branch: "feature/a" }, "feature/a"],
    ["a detached head", { detached: true }, "HEAD abcdef1"],
    ["neither", {}, "Sin rama"],
  ])("name %s", (_, change, label) => {
    expect(worktreeSidebarLabel(worktree("/w/x", change))).toBe(label);
  });

  it("open another worktree's folder on a click, mark the main one, and leave the open one disabled", () => {
    const onOpen = vi.fn();
    const worktrees = [worktree("/w/r", { branch: "main", isMain: true }), worktree("/w/r-b", { branch: "b" }), worktree("/w/r-d", { detached: true })];
    render(
      <ul>
        <WorktreeSidebarList repoPath="/w/r-b" worktrees={worktrees} onOpen={onOpen} />
      </ul>,
    );
    const button = (path: string) => document.querySelector<HTMLButtonElement>(`button[title$="· ${path}"]`)!;
    expect(button("/w/r").textContent).toBe("main/w/rPrincipal");
    expect(button("/w/r-d").textContent).toBe("HEAD abcdef1/w/r-dAbrir");
    expect(button("/w/r-b").disabled).toBe(true);
    expect(button("/w/r-b").textContent).toBe("b/w/r-b");
    fireEvent.click(button("/w/r-b"));
    fireEvent.click(screen.getByText("/w/r-d"));
    expect(onOpen.mock.calls).toEqual([["/w/r-d"]]);
  });
});
