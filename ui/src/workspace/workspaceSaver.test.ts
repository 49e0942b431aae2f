import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { useWorkspaceSaving } from "./useWorkspaceSaving";
import { BEFORE_CLOSE_EVENT, createSequence, createWorkspaceSaver, flushOnPageHide } from "./workspaceSaver";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("createSequence", () => {
  it("only grows, also when the clock stands still or goes back", () => {
    const times = [1000, 1000, 999, 5000.7, 4000];
    const next = createSequence(() => times.shift()!);
    expect([next(), next(), next(), next(), next()]).toEqual([1000, 1001, 1002, 5000, 5001]);
  });
});

describe("createWorkspaceSaver", () => {
  it("saves once 250 ms after the last change, with a growing sequence number", async () => {
    const save = vi.fn(() => Promise.resolve(null));
    let n = 0;
    const saver = createWorkspaceSaver(save, () => ++n);
    saver.schedule({ workspaceTab: "commits" });
    vi.advanceTimersByTime(200);
    saver.schedule({ workspaceTab: "changes" });
    vi.advanceTimersByTime(249);
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(save).toHaveBeenCalledWith({ workspaceTab: "changes", saveSequence: 1 });
    saver.schedule({ workspaceTab: "tags" });
    vi.advanceTimersByTime(250);
    expect(save).toHaveBeenLastCalledWith({ workspaceTab: "tags", saveSequence: 2 });
    expect(save).toHaveBeenCalledTimes(2);
  });

  it("ignores a rejected save and sends nothing more until the next change", async () => {
    const save = vi.fn(() => Promise.reject("No se pudo guardar el workspace: database is locked"));
    const saver = createWorkspaceSaver(save);
    saver.schedule({ a: 1 });
    vi.advanceTimersByTime(250);
    await vi.advanceTimersByTimeAsync(10000);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it("flushes the pending save when the page is hidden, and only once", () => {
    const save = vi.fn(() => Promise.resolve(null));
    const saver = createWorkspaceSaver(save, () => 7);
    const stop = flushOnPageHide(saver);
    saver.schedule({ isTerminalOpen: true });
    window.dispatchEvent(new Event("pagehide"));
    expect(save).toHaveBeenCalledWith({ isTerminalOpen: true, saveSequence: 7 });
    vi.advanceTimersByTime(1000);
    window.dispatchEvent(new Event("pagehide"));
    expect(save).toHaveBeenCalledTimes(1);
    stop();
    saver.schedule({ isTerminalOpen: false });
    window.dispatchEvent(new Event("pagehide"));
    expect(save).toHaveBeenCalledTimes(1);
    saver.dispose();
    vi.advanceTimersByTime(1000);
    expect(save).toHaveBeenCalledTimes(1);
  });
});

describe("closing the window", () => {
  // A save the test answers by hand.
  const answerable = () => {
    const answers: Array<(ok: boolean) => void> = [];
    const save = vi.fn(
      () => new Promise((resolve, reject) => answers.push((ok) => (ok ? resolve(null) : reject(new Error("no"))))),
    );
    return { save, answers };
  };
  const requestClose = () => {
    const held: Promise<unknown>[] = [];
    window.dispatchEvent(new CustomEvent(BEFORE_CLOSE_EVENT, { detail: { waitUntil: (p: Promise<unknown>) => held.push(p) } }));
    let settled = false;
    void Promise.all(held).then(() => (settled = true));
    return { held, settled: () => settled };
  };

  it.each([
    ["a change still waiting for its 250 ms", false],
    ["a save already sent and not yet answered", true],
  ])("holds the close until %s is stored", async (_case, alreadySent) => {
    const { save, answers } = answerable();
    const saver = createWorkspaceSaver(save, () => 3);
    const stop = flushOnPageHide(saver);
    saver.schedule({ showCommitReferences: false });
    if (alreadySent) vi.advanceTimersByTime(250);
    const close = requestClose();
    expect(close.held).toHaveLength(1);
    expect(save).toHaveBeenCalledTimes(1);
    expect(save).toHaveBeenCalledWith({ showCommitReferences: false, saveSequence: 3 });
    await vi.advanceTimersByTimeAsync(0);
    expect(close.settled()).toBe(false);
    answers[0](true);
    await vi.advanceTimersByTimeAsync(0);
    expect(close.settled()).toBe(true);
    stop();
  });

  it("lets the close go on at once when nothing is waiting, and after a failed save", async () => {
    const { save, answers } = answerable();
    const saver = createWorkspaceSaver(save);
    const stop = flushOnPageHide(saver);
    const idle = requestClose();
    await vi.advanceTimersByTimeAsync(0);
    expect(idle.settled()).toBe(true);
    expect(save).not.toHaveBeenCalled();
    saver.schedule({ a: 1 });
    const failing = requestClose();
    answers[0](false);
    await vi.advanceTimersByTimeAsync(0);
    expect(failing.settled()).toBe(true);
    stop();
    // Once stopped, a close request sends nothing.
    saver.schedule({ a: 2 });
    expect(requestClose().held).toHaveLength(0);
    saver.dispose();
  });
});

describe("useWorkspaceSaving", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => removeFakeShell());

  it("saves only once ready, after each change, and flushes on unmount", () => {
    const { rerender, unmount } = renderHook(({ state, ready }) => useWorkspaceSaving(state, ready), {
      initialProps: { state: { workspaceTab: "commits" } as Record<string, unknown>, ready: false },
    });
    vi.advanceTimersByTime(1000);
    expect(shell.calls).toHaveLength(0);
    rerender({ state: { workspaceTab: "commits" }, ready: true });
    vi.advanceTimersByTime(250);
    expect(shell.calls.map((c) => c.cmd)).toEqual(["save_workspace_state"]);
    const first = shell.calls[0].args!.state as Record<string, unknown>;
    expect(first.workspaceTab).toBe("commits");
    rerender({ state: { workspaceTab: "commits" }, ready: true });  // same content: no save
    rerender({ state: { workspaceTab: "tags" }, ready: true });
    unmount();
    expect(shell.calls).toHaveLength(2);
    const second = shell.calls[1].args!.state as Record<string, unknown>;
    expect(second.workspaceTab).toBe("tags");
    expect(second.saveSequence as number).toBeGreaterThan(first.saveSequence as number);
  });

  it("tells how every save ended instead of dropping a failure", async () => {
    const answers = ["No se pudo guardar el workspace: disk I/O error", null, "No se pudo guardar el workspace: disk I/O error"];
    shell.respondWith(() => {
      const answer = answers.shift();
      return answer ? Promise.reject(answer) : Promise.resolve(null);
    });
    const outcomes: (string | null)[] = [];
    const { rerender } = renderHook(({ tab }) => useWorkspaceSaving({ workspaceTab: tab }, true, (o) => outcomes.push(o)), {
      initialProps: { tab: "commits" },
    });
    for (const tab of ["changes", "tags"]) {
      await vi.advanceTimersByTimeAsync(250);
      rerender({ tab });
    }
    await vi.advanceTimersByTimeAsync(250);
    expect(outcomes).toEqual(["No se pudo guardar el workspace: disk I/O error", null, "No se pudo guardar el workspace: disk I/O error"]);
  });
});
