import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { autoFetchClient } from "../shared/backend/clients/autoFetch";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { gitRefusal } from "../shared/testing/refusals";
import { MINUTE_MS } from "./autoFetchTimer";
import { useAutoFetch, type AutoFetchInput } from "./useAutoFetch";
import { useQuietFetch, type QuietFetchDeps } from "./useQuietFetch";

const FAILED = "No se pudo completar Fetch automático";

function setup(overrides: Partial<QuietFetchDeps> = {}) {
  let behindAfter = 2;
  const deps: QuietFetchDeps = {
    target: () => ({ root: "/r/a", behind: 2, upstream: "origin/main" }),
    blocked: () => false,
    fetch: vi.fn(() => Promise.resolve()),
    reload: vi.fn(() => Promise.resolve({ behind: behindAfter })),
    showMessage: vi.fn(),
    intervalMinutes: 5,
    now: () => new Date(2026, 0, 2, 9, 5).getTime(),
    ...overrides,
  };
  const hook = renderHook((props: QuietFetchDeps) => useQuietFetch(props), { initialProps: deps });
  const run = () => act(() => hook.result.current.run());
  return { deps, hook, run, setBehind: (n: number) => (behindAfter = n) };
}

describe("the quiet fetch", () => {
  it("shows a failure of a known kind as its sentence, with Git's text behind Ver detalles", async () => {
    const text = "fatal: unable to access 'http://127.0.0.1:1/r.git/': Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server";
    const sentence = "No se pudo conectar con el remoto. Comprueba tu conexión y vuelve a intentarlo.";
    // As the backend answers: its sentence, Git's words as the detail.
    const { deps, hook, run } = setup({ fetch: vi.fn(() => Promise.reject(gitRefusal(sentence, "offline", text))) });
    await run();
    expect(deps.showMessage).toHaveBeenCalledWith(FAILED, "error", sentence, expect.objectContaining({ label: "Ver detalles" }), { record: false });
    expect(hook.result.current.results.error).toBe(sentence);
    const details = vi.mocked(deps.showMessage).mock.calls[0][3];
    details?.run();
    expect(deps.showMessage).toHaveBeenLastCalledWith("Detalles de Fetch", "info", text);
  });

  it("shows one toast per distinct error until a success", async () => {
    const errors = ["fatal: unable to access 'x': Could not resolve host", "fatal: unable to access 'x': Could not resolve host", "otra causa"];
    const fetch = vi.fn((): Promise<void> => Promise.reject(errors.shift() ?? "otra causa"));
    const { deps, hook, run } = setup({ fetch });
    await run();
    await run();
    expect(deps.showMessage).toHaveBeenCalledTimes(1);
    expect(deps.showMessage).toHaveBeenCalledWith(FAILED, "error", "fatal: unable to access 'x': Could not resolve host", undefined, { record: false });
    expect(hook.result.current.results.error).toBe("fatal: unable to access 'x': Could not resolve host");
    await run();
    expect(deps.showMessage).toHaveBeenCalledTimes(2);
    expect(hook.result.current.results.error).toBe("otra causa");
    await run(); // the same text again: silent
    expect(deps.showMessage).toHaveBeenCalledTimes(2);
    expect(deps.reload).not.toHaveBeenCalled();

    fetch.mockImplementationOnce(() => Promise.resolve());
    await run();
    expect(hook.result.current.results).toEqual({ error: null, lastSuccessAt: new Date(2026, 0, 2, 9, 5).getTime() });
    await run(); // after a success the same error is news again
    expect(deps.showMessage).toHaveBeenLastCalledWith(FAILED, "error", "otra causa", undefined, { record: false });
  });

  it.each<[number, number, string | null]>([
    [2, 2, null],
    [2, 3, "origin/main tiene 3 commits nuevos."],
    [0, 1, "origin/main tiene 1 commit nuevo."],
    [3, 1, null],
  ])("behind %i before and %i after the fetch: %s", async (before, after, note) => {
    const { deps, run, setBehind } = setup({ target: () => ({ root: "/r/a", behind: before, upstream: "origin/main" }) });
    setBehind(after);
    await run();
    expect(deps.fetch).toHaveBeenCalledWith("/r/a");
    expect(deps.reload).toHaveBeenCalledWith("/r/a");
    if (note === null) expect(deps.showMessage).not.toHaveBeenCalled();
    else expect(deps.showMessage).toHaveBeenCalledWith("Cambios remotos disponibles", "success", note, undefined, { record: false });
  });

  it("announces nothing without an upstream, and a failed reading does not turn the fetch into a failure", async () => {
    const { deps, hook, run } = setup({
      target: () => ({ root: "/r/a", behind: 0, upstream: null }),
      reload: vi.fn(() => Promise.reject("El repositorio seleccionado ya no está disponible.")),
    });
    await run();
    expect(deps.showMessage).not.toHaveBeenCalled();
    expect(hook.result.current.results.error).toBeNull();
    expect(hook.result.current.results.lastSuccessAt).not.toBeNull();
  });

  it("does nothing without a repository or while something else runs, and runs one at a time", async () => {
    const none = setup({ target: () => null });
    await none.run();
    const blocked = setup({ blocked: () => true });
    await blocked.run();
    expect(none.deps.fetch).not.toHaveBeenCalled();
    expect(blocked.deps.fetch).not.toHaveBeenCalled();

    let finish: () => void = () => undefined;
    const fetch = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const { hook } = setup({ fetch });
    let first: Promise<void> = Promise.resolve();
    act(() => {
      first = hook.result.current.run();
    });
    expect(hook.result.current.running).toBe(true);
    await act(() => hook.result.current.run());
    expect(fetch).toHaveBeenCalledTimes(1);
    await act(async () => {
      finish();
      await first;
    });
    expect(hook.result.current.running).toBe(false);
  });

  it("clears the error at once when the interval changes", async () => {
    const { deps, hook, run } = setup({ fetch: vi.fn(() => Promise.reject("sin red")) });
    await run();
    expect(hook.result.current.results.error).toBe("sin red");
    hook.rerender({ ...deps, intervalMinutes: 15 });
    expect(hook.result.current.results.error).toBeNull();
  });
});

describe("the background fetch through the backend", () => {
  let shell: FakeShell;
  let visibility: DocumentVisibilityState = "visible";

  beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    visibility = "visible";
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
  });

  afterEach(() => {
    removeFakeShell();
    vi.useRealTimers();
    Reflect.deleteProperty(document, "visibilityState");
  });

  function mount(change: Partial<AutoFetchInput> = {}) {
    const input: AutoFetchInput = {
      repository: { root: "/r/a", behind: 0, mergeInProgress: false, rebaseInProgress: false, cherryPickInProgress: false },
      upstream: "origin/main",
      hasRemote: true,
      intervalMinutes: 1,
      restored: true,
      reloading: false,
      synchronising: false,
      fetch: autoFetchClient.fetch,
      reload: vi.fn(() => Promise.resolve({ behind: 0 })),
      showMessage: vi.fn(),
      ...change,
    };
    return { input, hook: renderHook(() => useAutoFetch(input)) };
  }

  const fetches = () => shell.calls.filter((call) => call.cmd === "fetch_repository");

  it("fetches the active repository quietly on visible ticks and shows a repeated failure once", async () => {
    shell.respondWith((cmd) => (cmd === "fetch_repository" ? Promise.reject("fatal: 'origin' does not appear to be a git repository") : Promise.resolve(null)));
    const { input, hook } = mount();
    visibility = "hidden";
    await act(() => vi.advanceTimersByTimeAsync(3 * MINUTE_MS));
    expect(fetches()).toEqual([]);
    visibility = "visible";
    await act(() => vi.advanceTimersByTimeAsync(3 * MINUTE_MS));
    expect(fetches()).toEqual(Array(3).fill({ cmd: "fetch_repository", args: { repoPath: "/r/a" } }));
    expect(input.showMessage).toHaveBeenCalledTimes(1);
    expect(hook.result.current.results.error).toBe("fatal: 'origin' does not appear to be a git repository");
  });

  it("never fetches a repository without remotes", async () => {
    const { hook } = mount({ hasRemote: false, intervalMinutes: 5 });
    await act(() => vi.advanceTimersByTimeAsync(30 * MINUTE_MS));
    expect(fetches()).toEqual([]);
    expect(hook.result.current.active).toBe(false);
  });

  it("runs the quiet fetch handed in instead of its own", async () => {
    const run = vi.fn();
    const results = { error: "", lastSuccessAt: 5 };
    const { hook } = mount({ quietFetch: { run, results } });
    await act(() => vi.advanceTimersByTimeAsync(MINUTE_MS));
    expect(run).toHaveBeenCalledTimes(1);
    expect(fetches()).toEqual([]);
    expect(hook.result.current.results).toBe(results);
  });
});
