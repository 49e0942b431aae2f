import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../shared/testing/fakeShell";
import { watchRepository, type LiveRefreshDeps, type WatchStatus } from "./liveRefresh";

const ROOT = "/home/ana/repo";

function setup(overrides: Partial<LiveRefreshDeps> = {}) {
  let handler: ((payload: unknown) => void) | null = null;
  const statuses: WatchStatus[] = [];
  const reloads: ReturnType<typeof deferred<unknown>>[] = [];
  const deps = {
    subscribe: vi.fn((h: (payload: unknown) => void) => {
      handler = h;
      return Promise.resolve(unsubscribe);
    }),
    startWatcher: vi.fn(() => Promise.resolve(null)),
    stopWatcher: vi.fn(() => Promise.resolve(null)),
    reload: vi.fn(() => {
      const next = deferred<unknown>();
      reloads.push(next);
      return next.promise;
    }),
    onStatus: (status: WatchStatus) => statuses.push(status),
    ...overrides,
  };
  const unsubscribe = vi.fn();
  const end = watchRepository(ROOT, deps);
  return {
    deps,
    end,
    unsubscribe,
    statuses,
    reloads,
    emit: (payload: unknown) => handler?.(payload),
    finishReload: async (ok = true) => {
      const last = reloads.at(-1)!;
      if (ok) last.resolve(null);
      else last.reject("falló");
      await vi.advanceTimersByTimeAsync(0);
    },
  };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("watchRepository", () => {
  it("starts the watcher and refreshes 180 ms after the last matching event", async () => {
    const t = setup();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.deps.startWatcher).toHaveBeenCalledWith(ROOT);
    expect(t.statuses).toEqual(["watching"]);
    t.emit(ROOT);
    await vi.advanceTimersByTimeAsync(150);
    t.emit(ROOT);
    await vi.advanceTimersByTimeAsync(179);
    expect(t.deps.reload).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(t.deps.reload).toHaveBeenCalledWith(ROOT);
    expect(t.statuses.at(-1)).toBe("refreshing");
    await t.finishReload();
    expect(t.statuses.at(-1)).toBe("watching");
  });

  it("ignores events for any other path, even one differing only in case or separators", async () => {
    const t = setup();
    await vi.advanceTimersByTimeAsync(0);
    for (const payload of ["/home/ana/Repo", "\\home\\ana\\repo", "/home/ana/repo/", null, 7]) t.emit(payload);
    await vi.advanceTimersByTimeAsync(5000);
    expect(t.deps.reload).not.toHaveBeenCalled();
  });

  it("catches up once after events that arrived during a refresh or its pause", async () => {
    const t = setup();
    await vi.advanceTimersByTimeAsync(0);
    t.emit(ROOT);
    await vi.advanceTimersByTimeAsync(180);
    t.emit(ROOT);  // during the refresh
    await t.finishReload();
    t.emit(ROOT);  // during the pause
    await vi.advanceTimersByTimeAsync(899);
    expect(t.deps.reload).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.deps.reload).toHaveBeenCalledTimes(2);
    await t.finishReload();
    await vi.advanceTimersByTimeAsync(5000);
    expect(t.deps.reload).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["the watcher cannot start", { startWatcher: () => Promise.reject("No se pudo observar el repositorio: x") }],
    ["the subscription fails", { subscribe: () => Promise.reject("sin eventos") }],
  ])("polls every 3,000 ms when %s", async (_case, overrides) => {
    const t = setup(overrides as Partial<LiveRefreshDeps>);
    await vi.advanceTimersByTimeAsync(0);
    expect(t.statuses).toContain("fallback");
    await vi.advanceTimersByTimeAsync(3000);
    expect(t.deps.reload).toHaveBeenCalledTimes(1);
    await t.finishReload();
    expect(t.statuses.at(-1)).toBe("fallback");
    await vi.advanceTimersByTimeAsync(3000);
    expect(t.deps.reload).toHaveBeenCalledTimes(2);
  });

  it("polls after a failed refresh", async () => {
    const t = setup();
    await vi.advanceTimersByTimeAsync(0);
    t.emit(ROOT);
    await vi.advanceTimersByTimeAsync(180);
    await t.finishReload(false);
    expect(t.statuses.at(-1)).toBe("fallback");
    await vi.advanceTimersByTimeAsync(3000);
    expect(t.deps.reload).toHaveBeenCalledTimes(2);
  });

  it("ends its timers, subscription and watcher", async () => {
    const t = setup();
    await vi.advanceTimersByTimeAsync(0);
    t.emit(ROOT);
    t.end();
    await vi.advanceTimersByTimeAsync(10000);
    expect(t.deps.reload).not.toHaveBeenCalled();
    expect(t.unsubscribe).toHaveBeenCalledTimes(1);
    expect(t.deps.stopWatcher).toHaveBeenCalledWith(ROOT);
  });

  it("undoes a subscription and a start that complete after the end", async () => {
    const subscribed = deferred<() => void>();
    const started = deferred<unknown>();
    const t = setup({ subscribe: () => subscribed.promise, startWatcher: () => started.promise });
    t.end();
    expect(t.deps.stopWatcher).toHaveBeenCalledTimes(1);
    const undo = vi.fn();
    subscribed.resolve(undo);
    started.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(undo).toHaveBeenCalledTimes(1);
    expect(t.deps.stopWatcher).toHaveBeenCalledTimes(2);
    expect(t.statuses).toEqual([]);
  });
});
