import { act, cleanup, render, renderHook, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { readUpdateOffer, readUpdateProgress, type UpdateOffer, type UpdateProgressEvent, type UpdatesClient } from "../shared/backend/clients";
import { UpdatesSection } from "./UpdatesSection";
import { AUTOMATIC_CHECK_DELAY_MS, useAppUpdater, type AppUpdater } from "./useAppUpdater";
import { useUpdateToast } from "./useUpdateToast";

function offer(version: string, body = "", rid = 1): UpdateOffer {
  return { rid, currentVersion: "0.1.2", version, date: null, body, rawJson: "{}" };
}

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function fakeClient(overrides: Partial<UpdatesClient> = {}): UpdatesClient & { closed: number[] } {
  const closed: number[] = [];
  return {
    closed,
    check: vi.fn(async () => offer("0.2.0", "  Mejoras  ")),
    downloadAndInstall: vi.fn(async () => undefined),
    close: vi.fn(async (rid: number) => {
      closed.push(rid);
    }),
    restart: vi.fn(async () => undefined),
    ...overrides,
  };
}

function baseUpdater(change: Partial<AppUpdater> = {}): AppUpdater {
  return {
    supported: true,
    channel: "beta",
    phase: "idle",
    availableVersion: null,
    releaseNotes: null,
    progress: null,
    error: null,
    checkForUpdate: vi.fn(async () => undefined),
    installUpdate: vi.fn(async () => undefined),
    ...change,
  };
}

describe("update answers", () => {
  it("reads an offer, no offer, and refuses a broken one", () => {
    expect(readUpdateOffer(null)).toBeNull();
    expect(readUpdateOffer({ rid: 3, version: "0.2.0", currentVersion: "0.1.2", date: null, body: "x", rawJson: "{}" })).toEqual({
      rid: 3,
      version: "0.2.0",
      currentVersion: "0.1.2",
      date: null,
      body: "x",
      rawJson: "{}",
    });
    expect(() => readUpdateOffer({ version: "0.2.0" })).toThrow("El actualizador devolvió una respuesta no válida.");
  });

  it("reads the progress events of one offer only", () => {
    const cases: [unknown, UpdateProgressEvent | null][] = [
      [{ rid: 1, event: "Started", data: { contentLength: 10 } }, { event: "Started", contentLength: 10 }],
      [{ rid: 1, event: "Started", data: { contentLength: null } }, { event: "Started", contentLength: null }],
      [{ rid: 1, event: "Progress", data: { chunkLength: 4 } }, { event: "Progress", chunkLength: 4 }],
      [{ rid: 1, event: "Finished" }, { event: "Finished" }],
      [{ rid: 2, event: "Finished" }, null],
      ["junk", null],
    ];
    for (const [payload, expected] of cases) expect(readUpdateProgress(payload, 1)).toEqual(expected);
  });

  // Fields the backend always writes must be there with their type.
  it.each([
    ["an offer without its notes", () => readUpdateOffer({ rid: 3, version: "0.2.0", currentVersion: "0.1.2", date: null, rawJson: "{}" }), /"body" should be a string/],
    ["an offer without the running version", () => readUpdateOffer({ rid: 3, version: "0.2.0", date: "2026-01-01", body: "", rawJson: "{}" }), /"currentVersion" should be a string/],
    ["an offer whose manifest is no text", () => readUpdateOffer({ rid: 3, version: "0.2.0", currentVersion: "0.1.2", date: null, body: "", rawJson: {} }), /"rawJson" should be a string/],
    ["a progress event without its length", () => readUpdateProgress({ rid: 1, event: "Progress", data: {} }, 1), /"chunkLength" should be a number/],
  ])("refuses %s", (_, read, message) => {
    expect(read).toThrow(message);
  });
});

describe("useAppUpdater", () => {
  it("checks silently once after the start delay and reports the offer", async () => {
    vi.useFakeTimers();
    try {
      const client = fakeClient();
      const { result } = renderHook(() => useAppUpdater({ supported: true, client }));
      expect(result.current.phase).toBe("idle");
      expect(client.check).not.toHaveBeenCalled();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(AUTOMATIC_CHECK_DELAY_MS);
      });
      expect(client.check).toHaveBeenCalledTimes(1);
      expect(client.check).toHaveBeenCalledWith(15000);
      expect(result.current.phase).toBe("available");
      expect(result.current.availableVersion).toBe("0.2.0");
      expect(result.current.releaseNotes).toBe("Mejoras");
      await act(async () => {
        await vi.advanceTimersByTimeAsync(10 * AUTOMATIC_CHECK_DELAY_MS);
      });
      expect(client.check).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it("schedules nothing outside the desktop application", async () => {
    vi.useFakeTimers();
    try {
      const client = fakeClient();
      const { result } = renderHook(() => useAppUpdater({ supported: false, client }));
      await act(async () => {
        await vi.advanceTimersByTimeAsync(2 * AUTOMATIC_CHECK_DELAY_MS);
        await result.current.checkForUpdate();
      });
      expect(client.check).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows a failed visible check and keeps the version found before", async () => {
    const check = vi.fn<UpdatesClient["check"]>().mockResolvedValueOnce(offer("0.2.0")).mockRejectedValueOnce("Sin conexión");
    const client = fakeClient({ check });
    const { result } = renderHook(() => useAppUpdater({ supported: true, client }));
    await act(() => result.current.checkForUpdate());
    await act(() => result.current.checkForUpdate());
    expect(result.current.phase).toBe("error");
    expect(result.current.error).toBe("Sin conexión");
    expect(result.current.availableVersion).toBe("0.2.0");
  });

  it("ignores a check while another runs and closes a replaced offer", async () => {
    const first = deferred<UpdateOffer | null>();
    const check = vi.fn<UpdatesClient["check"]>().mockReturnValueOnce(first.promise).mockResolvedValueOnce(offer("0.3.0", "", 2));
    const client = fakeClient({ check });
    const { result } = renderHook(() => useAppUpdater({ supported: true, client }));
    let running!: Promise<void>;
    act(() => {
      running = result.current.checkForUpdate();
    });
    await act(() => result.current.checkForUpdate());
    expect(check).toHaveBeenCalledTimes(1);
    await act(async () => {
      first.resolve(offer("0.2.0", "", 1));
      await running;
    });
    await act(() => result.current.checkForUpdate());
    expect(result.current.availableVersion).toBe("0.3.0");
    expect(client.closed).toEqual([1]);
  });

  it("counts progress, never shows 100 before the end, then restarts", async () => {
    const seen: (number | null)[] = [];
    const gate = deferred<void>();
    let emit!: (event: UpdateProgressEvent) => void;
    const client = fakeClient({
      downloadAndInstall: vi.fn(async (_rid: number, onEvent: (event: UpdateProgressEvent) => void) => {
        emit = onEvent;
        await gate.promise;
      }),
    });
    const { result } = renderHook(() => useAppUpdater({ supported: true, client }));
    await act(() => result.current.checkForUpdate());
    let installing!: Promise<void>;
    act(() => {
      installing = result.current.installUpdate();
    });
    expect(result.current.phase).toBe("installing");
    act(() => emit({ event: "Started", contentLength: 1_000_000 }));
    seen.push(result.current.progress);
    act(() => emit({ event: "Progress", chunkLength: 999_999 }));
    seen.push(result.current.progress);
    act(() => emit({ event: "Finished" }));
    seen.push(result.current.progress);
    await act(async () => {
      gate.resolve();
      await installing;
    });
    expect(seen).toEqual([0, 99, 100]);
    expect(client.restart).toHaveBeenCalledTimes(1);
    // Busy stays set after the restart request: nothing else starts.
    await act(() => result.current.checkForUpdate());
    expect(client.check).toHaveBeenCalledTimes(1);
  });

  it("reports a refused install, keeps the offer and allows a retry", async () => {
    const downloadAndInstall = vi
      .fn<UpdatesClient["downloadAndInstall"]>()
      .mockRejectedValueOnce(new Error("La firma de la actualización no es válida: el paquete no se instaló."))
      .mockImplementationOnce(async (_rid, onEvent) => {
        onEvent({ event: "Started", contentLength: null });
        onEvent({ event: "Progress", chunkLength: 5 });
      });
    const client = fakeClient({ downloadAndInstall });
    const { result } = renderHook(() => useAppUpdater({ supported: true, client }));
    await act(() => result.current.checkForUpdate());
    await act(() => result.current.installUpdate());
    expect(result.current.phase).toBe("error");
    expect(result.current.error).toBe("La firma de la actualización no es válida: el paquete no se instaló.");
    expect(result.current.progress).toBeNull();
    expect(client.restart).not.toHaveBeenCalled();
    await act(() => result.current.installUpdate());
    expect(downloadAndInstall).toHaveBeenCalledTimes(2);
    expect(result.current.progress).toBeNull();
    expect(client.restart).toHaveBeenCalledTimes(1);
  });

  it("closes the offer when the page goes away", async () => {
    const client = fakeClient();
    const { result, unmount } = renderHook(() => useAppUpdater({ supported: true, client }));
    await act(() => result.current.checkForUpdate());
    unmount();
    expect(client.closed).toEqual([1]);
  });
});

describe("UpdatesSection", () => {
  afterEach(cleanup);

  it("in a plain browser disables the check and shows the footnote", () => {
    render(<UpdatesSection updater={baseUpdater({ supported: false })} version="0.1.2" />);
    expect(screen.getByRole("status").textContent).toBe("Disponible en escritorio");
    expect(screen.getByRole("button", { name: "Buscar actualización" })).toHaveProperty("disabled", true);
    expect(screen.getByText(/La comprobación automática se activa en la app de escritorio instalada/)).toBeTruthy();
  });

  it("shows the found version, its notes and the install button", () => {
    render(
      <UpdatesSection updater={baseUpdater({ phase: "available", availableVersion: "0.2.0", releaseNotes: "Mejoras" })} version="0.1.2" />,
    );
    const pill = screen.getByRole("status");
    expect(pill.textContent).toBe("Actualización disponible");
    expect(pill.className).toBe("app-update-status has-update");
    expect(screen.getByText("Nueva versión")).toBeTruthy();
    expect(screen.getByText("Novedades")).toBeTruthy();
    expect(screen.getByText("Mejoras")).toBeTruthy();
    expect(screen.getByText("0.1.2")).toBeTruthy();
    expect(screen.getByText("Beta")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Descargar e instalar" })).toHaveProperty("disabled", false);
  });

  it("shows an indeterminate bar without a percentage while the size is unknown", () => {
    const { rerender } = render(
      <UpdatesSection updater={baseUpdater({ phase: "installing", availableVersion: "0.2.0", progress: null })} version="0.1.2" />,
    );
    const bar = screen.getByRole("progressbar", { name: "Progreso de actualización" });
    expect(bar.hasAttribute("value")).toBe(false);
    expect(screen.queryByText(/%$/)).toBeNull();
    rerender(<UpdatesSection updater={baseUpdater({ phase: "installing", availableVersion: "0.2.0", progress: 99 })} version="0.1.2" />);
    expect(screen.getByText("99%")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Descargar e instalar" })).toHaveProperty("disabled", true);
  });

  it("shows the error as an alert and no notes block for empty notes", () => {
    render(<UpdatesSection updater={baseUpdater({ phase: "error", error: "Sin conexión", availableVersion: "0.2.0" })} version="0.1.2" />);
    expect(screen.getByRole("alert").textContent).toBe("Sin conexión");
    expect(screen.getByRole("status").textContent).toBe("No se pudo comprobar");
    expect(screen.queryByText("Novedades")).toBeNull();
  });
});

describe("useUpdateToast", () => {
  it("announces each new version once", () => {
    const showMessage = vi.fn();
    const openUpdates = vi.fn();
    const { rerender } = renderHook(({ version }) => useUpdateToast(baseUpdater({ availableVersion: version }), showMessage, openUpdates), {
      initialProps: { version: null as string | null },
    });
    rerender({ version: "0.2.0" });
    rerender({ version: "0.2.0" });
    rerender({ version: null });
    rerender({ version: "0.2.0" });
    expect(showMessage).toHaveBeenCalledTimes(1);
    expect(showMessage).toHaveBeenCalledWith("Tarnwick 0.2.0 está lista", "info", "Hay una actualización del canal Beta.", expect.objectContaining({ label: "Ver actualización" }));
    showMessage.mock.calls[0][3].run();
    expect(openUpdates).toHaveBeenCalledTimes(1);
    rerender({ version: "0.3.0" });
    expect(showMessage).toHaveBeenCalledTimes(2);
  });
});
