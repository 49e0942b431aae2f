import { act, cleanup, render, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { useRepositoryWatcher } from "./useRepositoryWatcher";
import { WatcherStatusItem } from "./WatcherStatusItem";

let shell: FakeShell;

beforeEach(() => {
  vi.useFakeTimers();
  shell = installFakeShell();
});

afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.useRealTimers();
});

describe("useRepositoryWatcher", () => {
  it("watches the active root through the backend and follows a change of root", async () => {
    const reload = vi.fn(() => Promise.resolve());
    const { result, rerender, unmount } = renderHook(({ root }) => useRepositoryWatcher(root, reload), {
      initialProps: { root: "/r/a" as string | null },
    });
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(result.current).toBe("watching");
    expect(shell.calls).toEqual([{ cmd: "start_repository_watcher", args: { repoPath: "/r/a" } }]);

    await act(async () => {
      shell.emit("repository-changed", "/r/a");
      await vi.advanceTimersByTimeAsync(180);
    });
    expect(reload).toHaveBeenCalledWith("/r/a");

    rerender({ root: "/r/b" });
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(shell.calls.slice(1).map((c) => [c.cmd, c.args?.repoPath])).toEqual([
      ["stop_repository_watcher", "/r/a"],
      ["start_repository_watcher", "/r/b"],
    ]);
    await act(async () => {
      shell.emit("repository-changed", "/r/a");  // the old root no longer refreshes
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(reload).toHaveBeenCalledTimes(1);

    rerender({ root: null });
    expect(result.current).toBe("idle");
    unmount();
  });

  it("falls back to polling when the backend cannot watch", async () => {
    shell.respondWith((cmd) =>
      cmd === "start_repository_watcher"
        ? Promise.reject("No se pudo iniciar la actualización automática: Too many open files")
        : Promise.resolve(null),
    );
    const reload = vi.fn(() => Promise.resolve());
    const { result } = renderHook(() => useRepositoryWatcher("/r/a", reload));
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(result.current).toBe("fallback");
    await act(async () => vi.advanceTimersByTimeAsync(3000));
    expect(reload).toHaveBeenCalledTimes(1);
  });
});

describe("WatcherStatusItem", () => {
  it.each([
    ["watching", "En vivo", "is-live", "Tarnwick está observando cambios locales."],
    ["refreshing", "En vivo", "is-live", "Tarnwick está observando cambios locales."],
    ["fallback", "Sin watcher", "is-warning", "El watcher no está disponible; Tarnwick usa actualización periódica."],
    ["idle", "Sin watcher", "is-muted", "Tarnwick no está observando cambios locales."],
  ] as const)("%s reads %s", (status, label, className, hint) => {
    const { container } = render(<WatcherStatusItem status={status} />);
    const item = container.firstElementChild as HTMLElement;
    expect(item.className).toBe(`workspace-status-item workspace-status-watcher ${className}`);
    expect(item.textContent).toBe(label);
    expect(item.title).toBe(hint);
    expect(item.getAttribute("aria-label")).toBe(`${label}. ${hint}`);
    expect(item.querySelector(".workspace-status-dot")).not.toBeNull();
  });
});
