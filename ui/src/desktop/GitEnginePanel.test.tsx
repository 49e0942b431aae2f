import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GitEngineEnvironment, GitInstallResult } from "../shared/backend/clients";
import { deferred } from "../shared/testing/fakeShell";
import { GitEnginePanel } from "./GitEnginePanel";
import { createGitEngineStore } from "./gitEngineState";

function environment(change: Partial<GitEngineEnvironment> = {}): GitEngineEnvironment {
  return {
    os: "linux",
    osName: "Linux",
    architecture: "x86_64",
    version: null,
    executable: null,
    installed: false,
    compatible: false,
    minimumVersion: "2.25.0",
    error: "No se pudo ejecutar Git: No such file or directory",
    installation: { method: "packagekit", label: "PackageKit", available: true, officialUrl: "https://git-scm.com/install/linux", manualCommand: "pkcon install git", note: "Instala Git mediante PackageKit." },
    ...change,
  };
}

afterEach(cleanup);

const ready = environment({ version: "git version 2.45.1", executable: "/usr/bin/git", installed: true, compatible: true, error: null });

describe("GitEnginePanel", () => {
  it("installs a missing Git and shows the outcome", async () => {
    const install = deferred<GitInstallResult>();
    const target = new EventTarget() as Window;
    const store = createGitEngineStore({ environment: vi.fn().mockResolvedValue(environment()), install: () => install.promise }, target);
    render(<GitEnginePanel store={store} />);
    expect(await screen.findByText("Instala Git para comenzar")).toBeTruthy();
    expect(screen.getByText("No instalado")).toBeTruthy();
    expect(screen.getByText("Linux · x64")).toBeTruthy();
    expect(screen.getByText("Ejecutable: No encontrado")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Instalar Git" }));
    expect((screen.getByRole("button", { name: "Instalando Git…" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("La instalación está en curso. Puedes seguir usando Ajustes; el sistema puede solicitar permisos.")).toBeTruthy();
    await act(async () => install.resolve({ environment: ready, pending: false, message: "Git se instaló y está listo para Tarnwick." }));
    expect(screen.getByText("Git se instaló y está listo para Tarnwick.").className).toContain("is-ready");
    expect(screen.getByText("Compatible")).toBeTruthy();
    expect(screen.getByText("2.45.1")).toBeTruthy();
    expect(screen.queryByText("Instala Git para comenzar")).toBeNull();
  });

  it("checks again on focus while an installation is pending, and shows a refusal", async () => {
    const read = vi.fn().mockResolvedValue(environment({ version: "git version 2.20.0", installed: true, error: "Tarnwick requiere Git 2.25.0 o posterior." }));
    const install = vi
      .fn()
      .mockResolvedValueOnce({ environment: environment({ installed: true, version: "git version 2.20.0" }), pending: true, message: "El instalador terminó." })
      .mockRejectedValueOnce(new Error("Ya hay una instalación de Git en curso."));
    const target = new EventTarget() as Window;
    const store = createGitEngineStore({ environment: read, install }, target);
    render(<GitEnginePanel store={store} />);
    fireEvent.click(await screen.findByRole("button", { name: "Actualizar Git" }));
    expect((await screen.findByText("El instalador terminó.")).className).toContain("is-pending");
    read.mockResolvedValue(ready);
    await act(async () => {
      target.dispatchEvent(new Event("focus"));
    });
    expect(await screen.findByText("Compatible")).toBeTruthy();
    expect(store.getState().pending).toBe(false);
    await act(async () => {
      target.dispatchEvent(new Event("focus"));
    });
    expect(read).toHaveBeenCalledTimes(2);
    await act(async () => store.install());
    expect(screen.getByRole("alert").textContent).toContain("Ya hay una instalación de Git en curso.");
  });

  it("opens the official guide through the link opener", async () => {
    const open = vi.fn().mockResolvedValue(undefined);
    const store = createGitEngineStore({ environment: vi.fn().mockResolvedValue(ready), install: vi.fn() }, new EventTarget() as Window);
    render(<GitEnginePanel store={store} openExternalLink={open} />);
    fireEvent.click(await screen.findByRole("button", { name: "Guía oficial para Linux" }));
    expect(open).toHaveBeenCalledWith("https://git-scm.com/install/linux", "La guía oficial de Git");
  });
});
