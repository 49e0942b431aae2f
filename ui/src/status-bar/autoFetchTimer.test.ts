import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { autoFetchAllowed, MINUTE_MS, type AutoFetchConditions } from "./autoFetchTimer";
import { useAutoFetchTimer, type AutoFetchTarget } from "./useAutoFetchTimer";

const OPEN: AutoFetchConditions = {
  repositoryOpen: true,
  intervalMinutes: 5,
  hasRemote: true,
  restored: true,
  synchronising: false,
  mergeOrRebaseBusy: false,
  operationInProgress: false,
  branchOperationRunning: false,
  committing: false,
  reloading: false,
};
const TARGET: AutoFetchTarget = { root: "/r/a", upstream: "origin/main" };

let visibility: DocumentVisibilityState = "visible";

beforeEach(() => {
  vi.useFakeTimers();
  visibility = "visible";
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
});

afterEach(() => {
  vi.useRealTimers();
  Reflect.deleteProperty(document, "visibilityState");
});

function mount(conditions: AutoFetchConditions, target: AutoFetchTarget = TARGET) {
  const fetch = vi.fn();
  const hook = renderHook(({ c, t }) => useAutoFetchTimer(c, t, fetch), { initialProps: { c: conditions, t: target } });
  return { fetch, ...hook };
}

describe("the background fetch timer", () => {
  it.each<[string, Partial<AutoFetchConditions>]>([
    ["no repository is open", { repositoryOpen: false }],
    ["the interval is off", { intervalMinutes: 0 }],
    ["the repository has no remote", { hasRemote: false }],
    ["the workspace is not restored yet", { restored: false }],
    ["a synchronisation runs", { synchronising: true }],
    ["the merge or rebase screen is busy", { mergeOrRebaseBusy: true }],
    ["a merge, rebase or cherry-pick is in progress", { operationInProgress: true }],
    ["a branch or remote operation runs", { branchOperationRunning: true }],
    ["a commit is being created", { committing: true }],
    ["the repository is being read again", { reloading: true }],
  ])("does not exist while %s", (_, change) => {
    const conditions = { ...OPEN, ...change };
    expect(autoFetchAllowed(conditions)).toBe(false);
    const { fetch, result } = mount(conditions);
    expect(result.current).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(60 * MINUTE_MS);
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([1, 5, 15] as const)("fetches every %i min while the page is visible", (minutes) => {
    const { fetch, result } = mount({ ...OPEN, intervalMinutes: minutes });
    expect(result.current).toBe(true);
    vi.advanceTimersByTime(minutes * MINUTE_MS - 1);
    expect(fetch).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(fetch).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(2 * minutes * MINUTE_MS);
    expect(fetch).toHaveBeenCalledTimes(3);
  });

  it("skips the ticks that come while the page is hidden; the next visible tick fetches", () => {
    const { fetch } = mount(OPEN);
    visibility = "hidden";
    vi.advanceTimersByTime(15 * MINUTE_MS);
    expect(fetch).not.toHaveBeenCalled();
    visibility = "visible";
    vi.advanceTimersByTime(5 * MINUTE_MS);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it.each<[string, { c?: Partial<AutoFetchConditions>; t?: Partial<AutoFetchTarget> }]>([
    ["a pull ran meanwhile", { c: { synchronising: true } }],
    ["the repository was read again", { c: { reloading: true } }],
  ])("counts the full interval again after %s", (_, { c = {} }) => {
    const { fetch, rerender } = mount(OPEN);
    vi.advanceTimersByTime(4 * MINUTE_MS);
    rerender({ c: { ...OPEN, ...c }, t: TARGET });
    vi.advanceTimersByTime(10 * MINUTE_MS); // no timer while the condition holds
    expect(fetch).not.toHaveBeenCalled();
    rerender({ c: OPEN, t: TARGET });
    vi.advanceTimersByTime(4 * MINUTE_MS);
    expect(fetch).not.toHaveBeenCalled();
    vi.advanceTimersByTime(MINUTE_MS);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it.each<[string, Partial<AutoFetchConditions>, AutoFetchTarget]>([
    ["the interval", { intervalMinutes: 1 }, TARGET],
    ["the active repository", {}, { ...TARGET, root: "/r/b" }],
    ["the current branch's upstream", {}, { ...TARGET, upstream: "origin/otra" }],
  ])("starts again when %s changes", (_, change, target) => {
    const { fetch, rerender } = mount(OPEN);
    vi.advanceTimersByTime(4 * MINUTE_MS);
    rerender({ c: { ...OPEN, ...change }, t: target });
    const minutes = change.intervalMinutes ?? 5;
    vi.advanceTimersByTime(minutes * MINUTE_MS - 1);
    expect(fetch).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("keeps its count when only the fetch function changes, and stops when unmounted", () => {
    const first = vi.fn();
    const second = vi.fn();
    const { rerender, unmount } = renderHook(({ run }) => useAutoFetchTimer(OPEN, TARGET, run), { initialProps: { run: first } });
    vi.advanceTimersByTime(3 * MINUTE_MS);
    rerender({ run: second });
    vi.advanceTimersByTime(2 * MINUTE_MS);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
