import { afterEach, describe, expect, it } from "vitest";
import {
  confirmDialog,
  invoke,
  isDesktopShell,
  listen,
  messageDialog,
  openDialog,
  openUrl,
  OUTSIDE_SHELL_MESSAGE,
  resolveDesktopDirectory,
  restartApp,
  unlisten,
  windowLabel,
} from "./bridge";
import { BackendError } from "./backend/errors";
import { installFakeShell, removeFakeShell } from "./testing/fakeShell";

afterEach(removeFakeShell);

describe("outside the desktop shell", () => {
  it("reports no shell and no window label", () => {
    expect(isDesktopShell()).toBe(false);
    expect(windowLabel()).toBeNull();
  });

  it.each<[string, () => Promise<unknown>, string | undefined]>([
    ["invoke", () => invoke("list_branches", { repoPath: "/r" }), "/r"],
    ["listen", () => listen("repository-changed", () => undefined), undefined],
    ["unlisten", () => unlisten("repository-changed", 1), undefined],
    ["a facility helper", () => openUrl("https://example.org"), undefined],
  ])("rejects %s with the Spanish explanation", async (_name, call, repositoryPath) => {
    await expect(call()).rejects.toEqual(new BackendError(OUTSIDE_SHELL_MESSAGE, "other", false, { repositoryPath }));
  });
});

describe("inside the desktop shell", () => {
  it("sees the shell's marker and window label", () => {
    installFakeShell({ windowLabel: "startup" });
    expect(isDesktopShell()).toBe(true);
    expect(windowLabel()).toBe("startup");
  });

  it("sends an empty arguments object when a command has none", async () => {
    const shell = installFakeShell();
    await invoke("startup_ready");
    expect(shell.calls).toEqual([{ cmd: "startup_ready", args: {} }]);
  });

  it("passes the command's value through, and its refusal as a typed error with its message and kind", async () => {
    const shell = installFakeShell();
    shell.respondWith(() => Promise.resolve({ head: "main" }));
    await expect(invoke("current_head", { repoPath: "/r" })).resolves.toEqual({ head: "main" });

    shell.respondWith(() => Promise.reject({ message: "La carpeta seleccionada no es un repositorio Git.", kind: "repository-unavailable" }));
    const refused = await invoke("current_head", { repoPath: "/r" }).catch((error: unknown) => error);
    expect(refused).toBeInstanceOf(BackendError);
    expect(refused).toMatchObject({ message: "La carpeta seleccionada no es un repositorio Git.", kind: "repository-unavailable" });

    // A kind the page does not know, or a bare text, is a failure of kind "other".
    shell.respondWith(() => Promise.reject({ message: "x", kind: "mystery" }));
    await expect(invoke("current_head")).rejects.toMatchObject({ message: "x", kind: "other" });
    shell.respondWith(() => Promise.reject("La ruta no es un repositorio Git."));
    await expect(invoke("current_head")).rejects.toMatchObject({ message: "La ruta no es un repositorio Git.", kind: "other" });
  });

  it("turns a bridge that throws into a rejection", async () => {
    const shell = installFakeShell();
    shell.respondWith(() => {
      throw new Error("bridge gone");
    });
    await expect(invoke("git_version")).rejects.toEqual(new BackendError("bridge gone", "other"));
  });

  it("registers and removes event listeners through the shell", async () => {
    const shell = installFakeShell();
    const seen: unknown[] = [];
    const id = await listen("repository-changed", (payload) => seen.push(payload));
    shell.emit("repository-changed", "/repo");
    await unlisten("repository-changed", id);
    shell.emit("repository-changed", "/other");
    expect(seen).toEqual(["/repo"]);
  });

  it.each([
    [
      "folder chooser",
      () => openDialog({ directory: true, multiple: false, title: "Abrir repositorio" }),
      "plugin:dialog|open",
      { directory: true, multiple: false, title: "Abrir repositorio" },
    ],
    [
      "message box",
      () => messageDialog({ message: "Hecho.", title: "Tarnwick", kind: "info" }),
      "plugin:dialog|message",
      { message: "Hecho.", title: "Tarnwick", kind: "info" },
    ],
    [
      "confirmation",
      () => confirmDialog({ message: "¿Seguro?" }),
      "plugin:dialog|message",
      { message: "¿Seguro?", buttons: "okCancel" },
    ],
    [
      "opener",
      () => openUrl("https://github.com/"),
      "plugin:opener|open_url",
      { url: "https://github.com/" },
    ],
    ["restart", () => restartApp(), "plugin:process|restart", {}],
    [
      "desktop folder",
      () => resolveDesktopDirectory(),
      "plugin:path|resolve_directory",
      { directory: "desktop" },
    ],
  ])("calls the %s facility by name", async (_name, call, cmd, args) => {
    const shell = installFakeShell();
    await call();
    expect(shell.calls).toEqual([{ cmd, args }]);
  });

  it("answers the chosen folder, or null when the chooser is cancelled", async () => {
    const shell = installFakeShell();
    shell.respondWith(() => Promise.resolve("/home/ana/proyecto"));
    await expect(openDialog({ directory: true })).resolves.toBe("/home/ana/proyecto");
    shell.respondWith(() => Promise.resolve(null));
    await expect(openDialog({ directory: true })).resolves.toBeNull();
  });
});
