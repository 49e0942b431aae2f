import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
import type { GitRemote } from "../shared/repository";
import type { OverlayScreen } from "../shared/screens";
import { fakeShellForEachTest } from "../shared/testing/fakeShell";
import { githubRepositoryAnswer } from "../shared/testing/fixtures";
import { RemoteScreens } from "./RemoteScreens";

const shell = fakeShellForEachTest();

const origin: GitRemote = { name: "origin", fetchUrl: "https://github.com/me/app.git", pushUrl: "https://github.com/me/app.git" };
const mirror: GitRemote = { name: "mirror", fetchUrl: "/srv/git/app.git", pushUrl: "" };

function setup(options: { screen?: OverlayScreen; remotes?: GitRemote[]; loading?: boolean; respond?: (cmd: string) => Promise<unknown> } = {}) {
  const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
  const host = {
    showMessage: vi.fn(),
    showProgress: vi.fn(() => progress),
    reloadRemotes: vi.fn(() => Promise.resolve()),
    openExternalLink: vi.fn(() => Promise.resolve()),
    screens: [] as (OverlayScreen | null)[],
  };
  shell.respondWith((cmd) => (options.respond ? options.respond(cmd) : Promise.resolve("")));
  function Harness() {
    const [screen, setScreen] = useState<OverlayScreen | null>(options.screen ?? "remotes");
    host.screens.push(screen);
    return (
      <ConfirmProvider>
        <RemoteScreens
          screen={screen}
          setScreen={setScreen}
          repoPath="/r"
          remotes={options.remotes ?? [origin, mirror]}
          loading={options.loading ?? false}
          syncRunning={false}
          reloadRemotes={host.reloadRemotes}
          showMessage={host.showMessage}
          showProgress={host.showProgress}
          openExternalLink={host.openExternalLink}
          openIntegrations={vi.fn()}
        />
      </ConfirmProvider>
    );
  }
  render(<Harness />);
  return { host, progress };
}

const card = (name: string) => document.querySelector<HTMLElement>(`.remote-card[data-remote="${name}"]`)!;
const calls = (cmd: string) => shell.calls.filter((call) => call.cmd === cmd).map((call) => call.args);

beforeEach(() => localStorage.clear());

describe("the remote manager", () => {
  it("lists each remote with its URLs, the count, and the web link only for a provider URL", () => {
    const { host } = setup();
    expect(screen.getByText("2 remotos configurados")).toBeTruthy();
    expect(within(card("origin")).getByRole("button", { name: /Ver en web/ }).getAttribute("title")).toBe("Abrir en GitHub");
    expect(within(card("mirror")).queryByRole("button", { name: /Ver en web/ })).toBeNull();
    expect(within(card("mirror")).getByText("No definido")).toBeTruthy();
    fireEvent.click(within(card("origin")).getByRole("button", { name: /Ver en web/ }));
    expect(host.openExternalLink).toHaveBeenCalledWith("https://github.com/me/app", "Repositorio origin");
  });

  it.each([
    [{ loading: true }, 3, null],
    [{ remotes: [] }, 0, "Este repositorio no tiene remotos configurados. Añade uno para conectarlo con un repositorio Git."],
  ])("shows %j", (options, skeletons, text) => {
    setup(options);
    expect(document.querySelectorAll(".remote-skeleton")).toHaveLength(skeletons);
    if (text) expect(screen.getByText(text)).toBeTruthy();
  });

  it("asks before removing, and removes nothing when declined", async () => {
    const { host } = setup();
    await act(async () => fireEvent.click(within(card("mirror")).getByRole("button", { name: /Quitar/ })));
    const dialog = document.querySelector(".confirm-dialog") as HTMLElement;
    expect(dialog.textContent).toContain("Quitar remoto local");
    expect(dialog.textContent).toContain("Se quitará «mirror» de la configuración local.");
    expect(dialog.textContent).toContain("No se borrará ningún repositorio remoto ni commit.");
    await act(async () => fireEvent.click(within(dialog.querySelector(".confirm-footer") as HTMLElement).getByRole("button", { name: "Cancelar" })));
    expect(calls("delete_remote")).toEqual([]);

    await act(async () => fireEvent.click(within(card("mirror")).getByRole("button", { name: /Quitar/ })));
    await act(async () => fireEvent.click(within(document.querySelector(".confirm-dialog") as HTMLElement).getByRole("button", { name: "Quitar remoto" })));
    expect(calls("delete_remote")).toEqual([{ repoPath: "/r", name: "mirror" }]);
    expect(host.showProgress).toHaveBeenCalledWith("Quitando remoto…", "Eliminando «mirror» de este repositorio.");
    expect(host.reloadRemotes).toHaveBeenCalled();
  });

  it("says inside itself why a removal failed, Git's words behind «Ver detalles», until the next action", async () => {
    const refusal = { message: "No se pudo quitar el remoto «mirror».", kind: "git", fromGit: true, detail: "error: could not lock config file .git/config: File exists" };
    const { host } = setup({ respond: (cmd) => (cmd === "delete_remote" ? Promise.reject(refusal) : Promise.resolve("")) });
    await act(async () => fireEvent.click(within(card("mirror")).getByRole("button", { name: /Quitar/ })));
    await act(async () => fireEvent.click(within(document.querySelector(".confirm-dialog") as HTMLElement).getByRole("button", { name: "Quitar remoto" })));
    const alert = within(screen.getByRole("dialog", { name: "Administrar remotos" })).getByRole("alert");
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe("No se pudo quitar el remoto «mirror».");
    expect(alert.querySelector("pre")?.textContent).toBe(refusal.detail);
    expect(host.showMessage).toHaveBeenCalledWith(refusal.message, "error", undefined, undefined, expect.objectContaining({ details: refusal.detail }));
    // Editing a remote starts something else: the failure goes.
    fireEvent.click(within(card("origin")).getByRole("button", { name: /Editar/ }));
    expect(document.querySelector(".dialog-failure")).toBeNull();
  });

  it("edits in place: only the name is sent when only the name changed, and a failure stays in the form", async () => {
    const { host, progress } = setup({ respond: (cmd) => (cmd === "update_remote" ? Promise.reject(new Error("Ya existe un remoto llamado «x».")) : Promise.resolve("")) });
    fireEvent.click(within(card("origin")).getByRole("button", { name: /Editar/ }));
    // While a form is open, the other actions wait.
    expect((screen.getByRole("button", { name: /Añadir remoto/ }) as HTMLButtonElement).disabled).toBe(true);
    const save = screen.getByRole("button", { name: "Guardar cambios" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Nombre local"), { target: { value: "MIRROR" } });
    expect(screen.getByText("Ya existe otro remoto con este nombre.")).toBeTruthy();
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Nombre local"), { target: { value: " github " } });
    await act(async () => fireEvent.click(save));
    expect(calls("update_remote")).toEqual([{ repoPath: "/r", oldName: "origin", newName: "github", fetchUrl: null, pushUrl: null }]);
    expect(host.showProgress).toHaveBeenCalledWith("Actualizando remoto…", "Guardando la configuración de «origin».");
    expect(host.showMessage).toHaveBeenCalledWith("Ya existe un remoto llamado «x».", "error", undefined, undefined, { errorKind: "other", repositoryPath: "/r" });
    expect(screen.getByRole("alert").textContent).toBe("Ya existe un remoto llamado «x».");
    expect(progress.success).not.toHaveBeenCalled();
  });

  it("closes the form after saving and selects the new name", async () => {
    const { progress } = setup();
    fireEvent.click(within(card("mirror")).getByRole("button", { name: /Editar/ }));
    fireEvent.change(screen.getByLabelText(/URL de Push/), { target: { value: "" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Guardar cambios" })));
    expect(calls("update_remote")).toEqual([{ repoPath: "/r", oldName: "mirror", newName: "mirror", fetchUrl: null, pushUrl: "" }]);
    expect(progress.success).toHaveBeenCalledWith("Remoto «mirror» actualizado.", undefined, { record: true });
    expect(document.querySelector(".remote-edit-form")).toBeNull();
    expect(card("mirror").getAttribute("aria-current")).toBe("true");
  });
});

describe("adding a remote", () => {
  it("proposes a free name, refuses a taken one, and goes back to the manager after adding", async () => {
    const { host, progress } = setup({ remotes: [origin, { ...mirror, name: "upstream" }] });
    fireEvent.click(screen.getByRole("button", { name: /Añadir remoto/ }));
    const name = screen.getByLabelText("Nombre local") as HTMLInputElement;
    expect(name.value).toBe("remote-2");
    const submit = () => screen.getAllByRole("button", { name: "Añadir remoto" }).find((button) => button.getAttribute("type") === "submit") as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText("URL de Fetch / Pull"), { target: { value: " /srv/git/fork.git " } });
    fireEvent.change(name, { target: { value: "ORIGIN" } });
    expect(screen.getByText("Ya existe un remoto con este nombre.")).toBeTruthy();
    expect(submit().disabled).toBe(true);
    fireEvent.change(name, { target: { value: " fork " } });
    await act(async () => fireEvent.click(submit()));
    expect(calls("add_remote")).toEqual([{ repoPath: "/r", name: "fork", url: "/srv/git/fork.git", pushUrl: null }]);
    expect(host.showProgress).toHaveBeenCalledWith("Añadiendo remoto…", "Configurando «fork».");
    expect(progress.success).toHaveBeenCalledWith("Remoto «fork» añadido.");
    expect(host.screens.at(-1)).toBe("remotes");
  });

  it("keeps the dialog and shows the failure in its footer", async () => {
    const { host } = setup({ screen: "remote-create", respond: (cmd) => (cmd === "add_remote" ? Promise.reject(new Error("Escribe una URL válida para el remoto.")) : Promise.resolve("")) });
    fireEvent.change(screen.getByLabelText("URL de Fetch / Pull"), { target: { value: "-x" } });
    await act(async () => fireEvent.submit(document.querySelector(".remote-create-footer") as HTMLFormElement));
    expect(host.showMessage).toHaveBeenCalledWith("Escribe una URL válida para el remoto.", "error", undefined, undefined, { errorKind: "other", repositoryPath: "/r" });
    expect(screen.getByRole("alert").textContent).toBe("Escribe una URL válida para el remoto.");
    expect(host.screens.at(-1)).toBe("remote-create");
  });

  it("moves between provider tabs with the arrow keys, cyclically", () => {
    setup({ screen: "remote-create" });
    const rail = screen.getByRole("tablist");
    const selected = () => screen.getAllByRole("tab").find((tab) => tab.getAttribute("aria-selected") === "true")?.textContent;
    expect(selected()).toBe("URL");
    fireEvent.keyDown(rail, { key: "ArrowLeft" });
    expect(selected()).toBe("Bitbucket");
    fireEvent.keyDown(rail, { key: "Home" });
    fireEvent.keyDown(rail, { key: "ArrowRight" });
    expect(selected()).toBe("GitHub");
    expect(screen.getByText("GitHub · Forks del repositorio")).toBeTruthy();
    fireEvent.keyDown(rail, { key: "End" });
    expect(screen.getByText("Este repo no tiene un remoto de Bitbucket")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Añadir por URL" }));
    expect(selected()).toBe("URL");
  });

  it("adds a fork found on GitHub under the footer's name, over SSH when chosen", async () => {
    const forks = [
      githubRepositoryAnswer("me/app", { id: 1, fork: true, parent: { fullName: "org/app" } }),
      githubRepositoryAnswer("ana/app", { id: 2, description: "Arreglos", fork: true, private: true, parent: { fullName: "org/app" } }),
    ];
    setup({
      screen: "remote-create",
      remotes: [origin],
      respond: (cmd) => Promise.resolve(cmd === "github_auth_status" ? { login: "me" } : cmd === "github_list_repositories" ? forks : ""),
    });
    fireEvent.click(screen.getByRole("tab", { name: "GitHub" }));
    expect(await screen.findByText("Este fork ya está conectado")).toBeTruthy();
    expect(screen.getByText("me/app · remoto origin")).toBeTruthy();
    expect(screen.getByText("me/app · remoto origin · cuenta @me")).toBeTruthy();
    expect(screen.getByText("1 de 1 fork")).toBeTruthy();
    const submit = () => screen.getByRole("button", { name: "Añadir fork" }) as HTMLButtonElement;
    expect(submit().disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: /ana\/app/ }));
    expect(screen.getByText("FORK SELECCIONADO")).toBeTruthy();
    fireEvent.click(screen.getByLabelText("SSH"));
    await act(async () => fireEvent.click(submit()));
    expect(calls("add_remote")).toEqual([{ repoPath: "/r", name: "upstream", url: "git@github.com:ana/app.git", pushUrl: null }]);
  });

  it.each([
    ["the fork is refused", { github_fork_repository: "GitHub respondió 403." }, "GitHub respondió 403."],
    ["only the addition fails", { add_remote: "remote upstream already exists." }, "GitHub aceptó el fork me/app, pero no se pudo añadir el remoto: remote upstream already exists."],
  ])("creates a personal fork and adds it; when %s the footer says so", async (_, failures: Record<string, string>, footer) => {
    const answers: Record<string, unknown> = {
      github_auth_status: { login: "me" },
      github_list_repositories: [],
      github_list_organizations: [],
      github_fork_repository: githubRepositoryAnswer("me/app", { id: 3, fork: true, parent: { fullName: "org/app" } }),
    };
    setup({
      screen: "remote-create",
      remotes: [{ name: "origin", fetchUrl: "https://github.com/org/app.git", pushUrl: "https://github.com/org/app.git" }],
      respond: (cmd) => (failures[cmd] ? Promise.reject(new Error(failures[cmd])) : Promise.resolve(answers[cmd] ?? "")),
    });
    fireEvent.click(screen.getByRole("tab", { name: "GitHub" }));
    expect(await screen.findByText("Puedes crear tu fork personal y añadirlo a este repositorio en un solo paso.")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear fork y añadir" })));
    expect(calls("github_fork_repository")).toEqual([{ owner: "org", repository: "app", organization: null }]);
    expect(screen.getByRole("alert").textContent).toBe(footer);
  });
});
