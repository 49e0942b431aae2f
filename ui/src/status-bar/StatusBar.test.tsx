import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GitEnvironment } from "../shared/backend/clients";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { autoFetchLook } from "./autoFetchLook";
import { gitButtonLook, gitVersionText, shortGitVersion, type GitCheck } from "./gitEnvironmentLook";
import { GitStatusButton, StatusBar } from "./StatusBar";
import { useGitEnvironment } from "./useGitEnvironment";

afterEach(cleanup);

const env = (change: Partial<GitEnvironment> = {}): GitEnvironment => ({
  version: "git version 2.39.5",
  installed: true,
  compatible: true,
  error: null,
  ...change,
});

describe("the status bar", () => {
  it("shows local-first, the watcher, the background fetch, the Git button and the version, in order", () => {
    render(
      <footer aria-label="Estado del entorno">
        <StatusBar
          watcher={<span>En vivo</span>}
          autoFetch={{ intervalMinutes: 0, hasRemote: true, results: { error: null, lastSuccessAt: null } }}
          git={<button type="button">Git 2.39</button>}
          version="0.4.1"
        />
      </footer>,
    );
    const bar = screen.getByRole("contentinfo", { name: "Estado del entorno" });
    expect(bar.textContent).toBe("Local-first|En vivo|Fetch automático: desactivadoGit 2.39Tarnwick 0.4.1");
    const local = screen.getByLabelText("Local-first. El repositorio permanece en tu equipo.");
    expect(local.getAttribute("title")).toBe("El repositorio permanece en tu equipo.");
    expect(local.className).toContain("is-success");
    const fetch = screen.getByLabelText("Fetch automático: desactivado. Fetch automático desactivado. Puedes activarlo en Ajustes → Git.");
    expect(fetch.className).toContain("is-muted");
    const version = screen.getByLabelText("Tarnwick versión 0.4.1");
    expect(version.getAttribute("title")).toBe("Versión de Tarnwick: 0.4.1");
    expect(version.textContent).toBe("Tarnwick 0.4.1");
  });
});

describe("the background fetch item", () => {
  const at = new Date(2026, 0, 2, 7, 4).getTime();
  it.each<[string, number, boolean, { error: string | null; lastSuccessAt: number | null }, string, string, string]>([
    ["off", 0, false, { error: "x", lastSuccessAt: null }, "Fetch automático: desactivado", "muted", "Fetch automático desactivado. Puedes activarlo en Ajustes → Git."],
    [
      "without remotes",
      5,
      false,
      { error: null, lastSuccessAt: null },
      "Fetch automático: sin remoto",
      "muted",
      "Frecuencia configurada: cada 5 min, pero este repositorio no tiene remotos configurados.",
    ],
    [
      "after a failure",
      15,
      true,
      { error: "Could not resolve host: ejemplo", lastSuccessAt: at },
      "Fetch automático: error · 15 min",
      "error",
      "Falló el último Fetch automático: Could not resolve host: ejemplo. Tarnwick volverá a intentarlo en el siguiente ciclo.",
    ],
    [
      "before the first fetch",
      1,
      true,
      { error: "", lastSuccessAt: null },
      "Fetch automático: cada 1 min",
      "active",
      "Se ejecuta cada 1 min mientras Tarnwick esté visible y no haya otra operación Git activa. Todavía no se completa el primer Fetch automático. Fetch actualiza referencias remotas; no integra cambios en tu rama.",
    ],
    [
      "after a success",
      5,
      true,
      { error: null, lastSuccessAt: at },
      "Fetch automático: cada 5 min",
      "active",
      "Se ejecuta cada 5 min mientras Tarnwick esté visible y no haya otra operación Git activa. Último Fetch automático: 07:04. Fetch actualiza referencias remotas; no integra cambios en tu rama.",
    ],
  ])("%s", (_, minutes, hasRemote, results, label, tone, title) => {
    expect(autoFetchLook(minutes, hasRemote, results)).toEqual({ label, tone, title });
  });
});

describe("the Git button", () => {
  it.each<[string, GitCheck, string, string, string]>([
    ["idle", { status: "idle", environment: null, installing: false }, "Git", "idle", "Abrir los ajustes del motor Git."],
    ["checking", { status: "checking", environment: null, installing: false }, "Git…", "checking", "Abrir los ajustes del motor Git."],
    ["ready", { status: "ready", environment: env(), installing: false }, "Git 2.39", "ready", "Git detectado\nVersión: 2.39.5\nConfiguración del motor Git."],
    ["ready without a version", { status: "ready", environment: env({ version: "" }), installing: false }, "Git listo", "ready", "Git detectado\nVersión: disponible\nConfiguración del motor Git."],
    [
      "too old",
      { status: "error", environment: env({ version: "git version 2.20.1", compatible: false, error: "antigua" }), installing: false },
      "Git 2.20 · actualizar",
      "error",
      "Revisa la instalación y compatibilidad de Git en Ajustes.",
    ],
    ["missing or unknown", { status: "error", environment: null, installing: false }, "Git no disponible", "error", "Revisa la instalación y compatibilidad de Git en Ajustes."],
    ["installing", { status: "error", environment: null, installing: true }, "Git · instalando…", "error", "Revisa la instalación y compatibilidad de Git en Ajustes."],
  ])("%s", (_, check, label, icon, title) => {
    expect(gitButtonLook(check)).toEqual({ label, icon, title });
  });

  it.each([
    ["git version 2.45.1.windows.1", "2.45.1.windows.1", "2.45"],
    ["  GIT VERSION 2.39.5 ", "2.39.5", "2.39"],
    ["2", "2", "2"],
  ])("reads the version %j as %j, short %j", (raw, text, short) => {
    expect(gitVersionText(raw)).toBe(text);
    expect(shortGitVersion(text)).toBe(short);
  });

  it("opens the Git settings", () => {
    const open = vi.fn();
    render(<GitStatusButton check={{ status: "ready", environment: env(), installing: false }} onOpen={open} />);
    fireEvent.click(screen.getByRole("button", { name: "Git 2.39" }));
    expect(open).toHaveBeenCalledTimes(1);
  });
});

describe("the Git check", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => removeFakeShell());

  const checked = async () => {
    const hook = renderHook(() => useGitEnvironment());
    expect(hook.result.current.status).toBe("checking");
    await act(async () => undefined);
    return hook;
  };

  it("is ready with a compatible Git, and follows a later check", async () => {
    shell.respondWith(() => Promise.resolve({ os: "linux", version: "git version 2.39.5", installed: true, compatible: true, error: null }));
    const { result } = await checked();
    expect(shell.calls).toEqual([{ cmd: "get_git_environment", args: {} }]);
    expect(result.current.status).toBe("ready");
    expect(gitButtonLook({ status: result.current.status, environment: result.current.environment, installing: false }).label).toBe("Git 2.39");

    shell.respondWith(() => Promise.resolve({ version: "git version 2.20.1", installed: true, compatible: false, error: "Tarnwick necesita Git 2.25.0 o posterior." }));
    await act(() => result.current.check());
    expect(result.current.status).toBe("error");
    expect(gitButtonLook({ status: result.current.status, environment: result.current.environment, installing: false }).label).toBe("Git 2.20 · actualizar");
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ["the command fails", () => Promise.reject("Unknown command: get_git_environment"), "Unknown command: get_git_environment"],
    ["the answer is empty", () => Promise.resolve(null), "La detección de Git no devolvió información. Vuelve a comprobar."],
  ])("shows Git as unavailable when %s", async (_, answer, error) => {
    shell.respondWith(answer);
    const { result } = await checked();
    expect(result.current).toMatchObject({ status: "error", environment: null, error });
    render(<GitStatusButton check={{ status: result.current.status, environment: null, installing: false }} onOpen={() => undefined} />);
    expect(screen.getByRole("button").textContent).toBe("Git no disponible");
  });
});
