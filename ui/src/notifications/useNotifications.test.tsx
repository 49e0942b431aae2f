import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BackendError } from "../shared/backend/errors";
import { fetchSuccessNotice, pullFailureNotice } from "../sync/messages";
import { CENTRE_KEY, centreSections } from "./centre";
import { failureOptions } from "../shared/notify";
import { repositoryStatus } from "../shared/testing/fixtures";
import { divergedPull } from "../shared/testing/refusals";
import { NotificationIsland } from "./NotificationIsland";
import { useNotifications } from "./useNotifications";

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("useNotifications", () => {
  it("puts the follow-up's action on a failure's toast by its kind, and asks only for failures with a kind", async () => {
    const offered = { label: "Eliminar bloqueo", run: vi.fn() };
    const followUp = vi.fn().mockResolvedValue(offered);
    const { result } = renderHook(() => useNotifications({ root: "/r/app", name: "app", branch: "main" }, followUp));
    act(() => result.current.showMessage("Hecho", "success", undefined, undefined, { errorKind: "locked" }));
    act(() => result.current.showMessage("Sin tipo", "error"));
    expect(followUp).not.toHaveBeenCalled();

    act(() => result.current.showMessage("Git no pudo crear su archivo de bloqueo…", "error", undefined, undefined, { errorKind: "locked" }));
    expect(followUp).toHaveBeenCalledWith({ errorKind: "locked", repositoryPath: "/r/app" }, expect.any(Function));
    await act(async () => void (await Promise.resolve()));
    act(() => result.current.store.clear());
    act(() => result.current.showMessage("Git no pudo crear su archivo de bloqueo…", "error", undefined, { label: "Ver detalles", run: () => undefined }, { errorKind: "locked" }));
    await act(async () => void (await Promise.resolve()));
    expect(result.current.store.current()).toMatchObject({ title: "Git no pudo crear su archivo de bloqueo…", action: offered, persistent: true });
    act(() => void vi.advanceTimersByTime(60_000));
    expect(result.current.store.current()?.action).toBe(offered);
  });

  it("files notices under the repository and operation of the call, and settles failures by a later success there", () => {
    const { result } = renderHook(() => useNotifications({ root: "/r/shown", name: "shown", branch: "main" }));
    // A fetch of another tab fails, then goes through: the success is not recorded, yet it settles.
    const where = { repositoryPath: "/r/app", repositoryName: "app" };
    act(() => result.current.showMessage("No se pudo hacer Fetch", "error", "sin red", undefined, { operation: "Fetch", errorKind: "offline", ...where }));
    expect(centreSections(result.current.entries).attention.map((entry) => [entry.title, entry.repositoryName])).toEqual([["No se pudo hacer Fetch", "app"]]);
    const fetched = fetchSuccessNotice({ quiet: false, upstream: "origin/main", behindBefore: 0, behindAfter: 0 });
    act(() => result.current.showMessage(fetched!.title, fetched!.type, fetched!.text, undefined, { ...fetched!.options, ...where }));
    expect(centreSections(result.current.entries).attention).toEqual([]);
    // Conflicts left by a merge are the merge's, whatever read the status, and so is their resolution.
    act(() => result.current.updateProblemNotifications(repositoryStatus({ root: "/r/app", name: "app", mergeInProgress: true, clean: false, files: [{ path: "a", oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" }] })));
    act(() => result.current.updateProblemNotifications(repositoryStatus({ root: "/r/app", name: "app" })));
    expect(result.current.entries.find((entry) => entry.title === "Conflictos resueltos")?.operation).toBe("Merge");
  });

  it("files a refused call's notice under the repository the call named, not the tab shown", () => {
    const { result } = renderHook(() => useNotifications({ root: "/r/shown", name: "shown", branch: "main" }));
    const gone = "El repositorio seleccionado ya no está disponible.";
    const failure = new BackendError(gone, "repository-unavailable", false, { repositoryPath: "/r/gone" });
    act(() => result.current.showMessage(gone, "error", undefined, undefined, failureOptions(failure)));
    expect(result.current.entries.map((entry) => [entry.title, entry.repositoryPath, entry.repositoryName, entry.branch])).toEqual([[gone, "/r/gone", "gone", undefined]]);
  });

  it("replaces the progress toast in place with the result, which then closes after its duration", () => {
    const { result } = renderHook(() => useNotifications(null));
    act(() => void result.current.showProgress("Enviando…", "origin"));
    const progressId = result.current.store.current()?.id;
    act(() => result.current.showMessage("Push completado", "success"));
    expect(result.current.store.current()).toMatchObject({ id: progressId, type: "success", title: "Push completado" });
    act(() => void vi.advanceTimersByTime(2200));
    expect(result.current.store.current()).toBeNull();
  });

  it("keeps every toast with an action until dismissed", () => {
    const { result } = renderHook(() => useNotifications(null));
    act(() => result.current.showMessage("Hay novedades", "info", undefined, { label: "Ver", run: () => undefined }));
    act(() => void vi.advanceTimersByTime(60_000));
    expect(result.current.store.current()?.title).toBe("Hay novedades");
  });

  it("clears everything on a blank title", () => {
    const { result } = renderHook(() => useNotifications(null));
    act(() => result.current.showMessage("uno", "info"));
    act(() => result.current.showMessage("dos", "info"));
    act(() => result.current.showMessage("  "));
    expect(result.current.store.current()).toBeNull();
    expect(result.current.store.queued()).toHaveLength(0);
  });

  it("records what the rule keeps, with the active repository as context, and stores the list", () => {
    const { result } = renderHook(() => useNotifications({ root: "/r/app", name: "app", branch: "main" }));
    act(() => result.current.showMessage("Ruta copiada.", "success"));
    act(() => result.current.showMessage("No se pudo conectar con el remoto", "error", "timeout", undefined, { operation: "Fetch", errorKind: "offline" }));
    expect(result.current.entries.map((entry) => entry.title)).toEqual(["No se pudo conectar con el remoto"]);
    expect(result.current.entries[0]).toMatchObject({ repositoryName: "app", branch: "main", operation: "Fetch", errorKind: "offline" });
    const stored = JSON.parse(localStorage.getItem(CENTRE_KEY) ?? "[]");
    expect(stored[0].title).toBe("No se pudo conectar con el remoto");
  });

  it("records a progress's end with the operation and kind it was given", () => {
    const { result } = renderHook(() => useNotifications(null));
    act(() => result.current.showProgress("Aplicando stash…").error("Stash aplicado con avisos", undefined, { errorKind: "conflict" }));
    act(() => result.current.showProgress("Publicando…").success("Hecho", undefined, { operation: "Push" }));
    expect(result.current.entries.map((entry) => [entry.title, entry.operation, entry.action?.kind])).toEqual([
      ["Hecho", "Push", undefined],
      ["Stash aplicado con avisos", undefined, "resolve-conflicts"],
    ]);
  });

  it("keeps the active problems when the history is cleared", () => {
    const { result } = renderHook(() => useNotifications(null));
    act(() =>
      result.current.updateProblemNotifications({
        name: "app",
        root: "/r/app",
        branch: "main",
        ahead: 0,
        behind: 0,
        clean: false,
        mergeInProgress: true,
        rebaseInProgress: false,
        cherryPickInProgress: false,
        files: [],
      }),
    );
    act(() => result.current.showMessage("Fallo", "error"));
    act(() => result.current.clearHistory());
    expect(result.current.entries.map((entry) => entry.title)).toEqual(["Merge interrumpido"]);
  });
});

describe("NotificationIsland", () => {
  it("shows the repeat count, an alert role for errors, and runs then dismisses an action even when it fails", async () => {
    const { result } = renderHook(() => useNotifications(null));
    render(<NotificationIsland store={result.current.store} hideProgress={false} />);
    act(() => {
      result.current.store.show({ type: "info", title: "Sincronizado", groupKey: "g" });
      result.current.store.show({ type: "info", title: "Sincronizado", groupKey: "g" });
    });
    expect(screen.getByRole("status").textContent).toContain("2×");
    const failing = vi.fn(() => Promise.reject(new Error("no")));
    act(() => result.current.store.clear());
    act(() => void result.current.store.show({ type: "error", title: "Falló", action: { label: "Reintentar", run: failing } }));
    expect(screen.getByRole("alert").textContent).toContain("Falló");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Reintentar" })));
    expect(failing).toHaveBeenCalled();
    expect(result.current.store.current()).toBeNull();
  });

  it("shows a failure whose sentence says what to do whole, until it is dismissed", () => {
    const { result } = renderHook(() => useNotifications(null));
    render(<NotificationIsland store={result.current.store} hideProgress={false} />);
    const notice = pullFailureNotice(divergedPull());
    act(() => result.current.showMessage(notice.title, notice.type, notice.text, undefined, notice.options));
    act(() => void vi.advanceTimersByTime(60_000));
    const card = screen.getByRole("alert");
    expect(card.textContent).toContain("pulsa «Merge» en la barra de comandos para fusionar en ella la rama nueva.");
    expect(card.classList.contains("is-whole")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: /cerrar/i }));
    expect(result.current.store.current()).toBeNull();
  });

  it("hides progress toasts while another progress display shows", () => {
    const { result } = renderHook(() => useNotifications(null));
    render(<NotificationIsland store={result.current.store} hideProgress />);
    act(() => void result.current.showProgress("Cambiando de repositorio…"));
    expect(screen.queryByText("Cambiando de repositorio…")).toBeNull();
  });
});
