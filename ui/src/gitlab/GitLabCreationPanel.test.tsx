import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { JsonArgs } from "../shared/bridge";
import { deferred, installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { GitLabCreationPanel, type GitLabCreationPanelProps } from "./GitLabCreationPanel";

const ACCOUNT = { id: 1, username: "ana", name: "Ana", avatarUrl: null, commitEmail: null };
const CONNECTED = { configured: true, account: ACCOUNT, canCreateProjects: true, error: null };
const OPTIONS = {
  namespaces: [
    { id: 7, name: "Equipo", fullPath: "equipo", kind: "group" },
    { id: 3, name: "Ana", fullPath: "ana", kind: "user" },
  ],
  gitignoreTemplates: [{ key: "Node", name: "Node" }],
  licenses: [{ key: "mit", name: "MIT License" }],
};
const PROJECT = {
  id: 55,
  name: "Mi proyecto",
  pathWithNamespace: "ana/mi-proyecto",
  description: null,
  visibility: "private",
  webUrl: "https://gitlab.com/ana/mi-proyecto",
  httpUrlToRepo: "https://gitlab.com/ana/mi-proyecto.git",
  sshUrlToRepo: "git@gitlab.com:ana/mi-proyecto.git",
  lastActivityAt: null,
  forkedFromProject: null,
  namespace: { name: "Ana", fullPath: "ana" },
};

let shell: FakeShell;
let answers: Record<string, (args: JsonArgs | undefined) => Promise<unknown>>;

beforeEach(() => {
  answers = {
    gitlab_auth_status: () => Promise.resolve(CONNECTED),
    "plugin:path|resolve_directory": () => Promise.resolve("/home/ana/Escritorio"),
    gitlab_list_project_creation_options: () => Promise.resolve(OPTIONS),
    gitlab_create_project: () => Promise.resolve({ project: PROJECT, initializationWarning: null }),
  };
  shell = installFakeShell({ respond: (cmd, args) => (answers[cmd] ? answers[cmd](args) : Promise.reject(new Error(`sin respuesta para ${cmd}`))) });
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function renderPanel(props: Partial<GitLabCreationPanelProps> = {}) {
  const all: GitLabCreationPanelProps = {
    active: true,
    busy: false,
    onBusyChange: vi.fn(),
    onClose: vi.fn(),
    onConnectGitLab: vi.fn(),
    onOpenGitLab: vi.fn(),
    onClone: vi.fn(() => Promise.resolve()),
    ...props,
  };
  const view = render(<GitLabCreationPanel {...all} />);
  return { ...all, rerender: (next: Partial<GitLabCreationPanelProps>) => view.rerender(<GitLabCreationPanel {...all} {...next} />) };
}

const submit = () => screen.getByRole("button", { name: /Crear proyecto|Creando en GitLab…/ }) as HTMLButtonElement;
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const typeInto = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const calls = (cmd: string) => shell.calls.filter((call) => call.cmd === cmd);

async function formReady() {
  await screen.findByText("@ana");
  await waitFor(() => expect(screen.queryByText("Cargando espacios y plantillas de GitLab…")).toBeNull());
}

describe("the GitLab creation panel before the form", () => {
  it("says it is checking the session while the status is read", () => {
    answers.gitlab_auth_status = () => new Promise(() => undefined);
    renderPanel();
    expect(screen.getByRole("status").textContent).toContain("Comprobando la sesión de GitLab…");
  });

  it.each([
    [true, "Conecta GitLab para crear proyectos", "La sesión se configura en Ajustes → Integraciones."],
    [false, "GitLab no está configurado", "Configura la aplicación OAuth de GitLab en Ajustes → Integraciones."],
  ])("asks to connect an account first (configured %s)", async (configured, title, line) => {
    answers.gitlab_auth_status = () => Promise.resolve({ configured, account: null, canCreateProjects: false, error: null });
    const props = renderPanel();
    await screen.findByText(title);
    expect(screen.getByText(line)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Abrir Integraciones" }));
    expect(props.onConnectGitLab).toHaveBeenCalledTimes(1);
    expect(calls("gitlab_list_project_creation_options")).toHaveLength(0);
  });

  it("asks for the api scope when the session is read-only", async () => {
    answers.gitlab_auth_status = () => Promise.resolve({ ...CONNECTED, canCreateProjects: false });
    const props = renderPanel();
    await screen.findByText("Actualiza los permisos de GitLab");
    expect(screen.getByText("api").tagName).toBe("CODE");
    fireEvent.click(screen.getByRole("button", { name: "Actualizar permisos" }));
    expect(props.onConnectGitLab).toHaveBeenCalledTimes(1);
  });

  it("shows a failed status read", async () => {
    answers.gitlab_auth_status = () => Promise.reject(new Error("No se pudo abrir el almacén seguro del sistema."));
    renderPanel();
    await screen.findByText("No se pudo comprobar GitLab.");
    expect(screen.getByText("No se pudo abrir el almacén seguro del sistema.")).toBeTruthy();
  });
});

describe("the GitLab creation form", () => {
  it("proposes the path until the path is typed, and shows the field errors", async () => {
    renderPanel();
    await formReady();
    expect(screen.getByText("Se creará en ana.")).toBeTruthy();
    typeInto("Nombre del proyecto", "Mi Proyecto Ñandú");
    expect(field("Ruta del proyecto").value).toBe("mi-proyecto-nandu");
    typeInto("Nombre del proyecto", "   ");
    expect(screen.getByText("Escribe un nombre de hasta 255 caracteres sin controles.").className).toBe("clone-dialog-field-error");
    expect(field("Ruta del proyecto").value).toBe("");
    // The proposal is empty but was not typed: no path error, yet nothing can be sent.
    expect(screen.queryByText("Usa letras o números al inicio y al final, sin separadores consecutivos.")).toBeNull();
    expect(submit().disabled).toBe(true);

    typeInto("Ruta del proyecto", "mi--ruta");
    expect(screen.getByText("Usa letras o números al inicio y al final, sin separadores consecutivos.")).toBeTruthy();
    typeInto("Ruta del proyecto", "");
    typeInto("Nombre del proyecto", "Otro nombre");
    expect(field("Ruta del proyecto").value).toBe("");

    typeInto("Descripción (opcional)", "Hola");
    expect(screen.getByText("4/500 caracteres")).toBeTruthy();
    typeInto("Rama inicial", "a..b");
    expect(screen.getByText("Escribe un nombre de rama Git válido.")).toBeTruthy();
    fireEvent.click(screen.getByRole("checkbox", { name: /Crear README/ }));
    expect(screen.queryByLabelText("Rama inicial")).toBeNull();
    fireEvent.click(screen.getByRole("checkbox", { name: /Activar SAST/ }));
    expect(screen.getByText("Para guardar archivos iniciales, GitLab necesita una rama. README se quitará del contenido final.")).toBeTruthy();
  });

  it("sends the creation with the trimmed fields and shows the created project with its warning", async () => {
    answers.gitlab_create_project = () => Promise.resolve({ project: PROJECT, initializationWarning: "El proyecto se creó, pero GitLab no pudo agregar todos los archivos iniciales." });
    const props = renderPanel();
    await formReady();
    typeInto("Nombre del proyecto", " Mi proyecto ");
    fireEvent.click(screen.getByRole("switch", { name: "Proyecto público" }));
    expect(screen.getByText("El proyecto será visible para cualquier persona.")).toBeTruthy();
    fireEvent.click(screen.getByRole("checkbox", { name: /Activar detección de secretos/ }));
    await act(async () => fireEvent.click(submit()));

    expect(calls("gitlab_create_project")[0].args).toEqual({
      name: "Mi proyecto",
      path: "mi-proyecto",
      description: "",
      visibility: "public",
      initializeReadme: true,
      defaultBranch: "main",
      namespaceId: 3,
      gitignoreTemplate: null,
      licenseTemplate: null,
      enableSast: false,
      enableSecretDetection: true,
    });
    expect(props.onBusyChange).toHaveBeenNthCalledWith(1, true);
    expect(props.onBusyChange).toHaveBeenLastCalledWith(false);
    expect((await screen.findByRole("heading", { name: "ana/mi-proyecto" })).id).toBe("gitlab-create-success-heading");
    expect(screen.getByText(/El proyecto privado ya existe en GitLab\. Solo se creó en GitLab/)).toBeTruthy();
    expect(screen.getByText("El proyecto quedó creado.")).toBeTruthy();
    expect(props.onClone).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Abrir proyecto en GitLab" }));
    expect(props.onOpenGitLab).toHaveBeenCalledWith(PROJECT.webUrl);
    fireEvent.click(screen.getByRole("button", { name: "Listo" }));
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it("keeps the form and its values after a failed creation; the next edit clears the failure", async () => {
    answers.gitlab_create_project = () => Promise.reject(new Error("GitLab rechazó los datos."));
    renderPanel();
    await formReady();
    typeInto("Nombre del proyecto", "Mi proyecto");
    await act(async () => fireEvent.click(submit()));
    expect(screen.getByText("No se pudo crear el proyecto.")).toBeTruthy();
    expect(screen.getByText("GitLab rechazó los datos.")).toBeTruthy();
    expect(field("Nombre del proyecto").value).toBe("Mi proyecto");
    typeInto("Nombre del proyecto", "Mi proyecto 2");
    expect(screen.queryByText("No se pudo crear el proyecto.")).toBeNull();
  });

  it("with create and open, clones the new project and offers another attempt when the clone fails", async () => {
    const onClone = vi.fn(() => Promise.reject(new Error("La carpeta destino debe estar vacía.")));
    renderPanel({ onClone });
    await formReady();
    typeInto("Nombre del proyecto", "Mi proyecto");
    fireEvent.click(screen.getByRole("radio", { name: /Crear y abrir en Tarnwick/ }));
    expect(field("Carpeta de destino").value).toBe("/home/ana/Escritorio");
    typeInto("Carpeta de destino", "  ");
    expect(submit().disabled).toBe(true);
    typeInto("Carpeta de destino", " /tmp/destino ");
    await act(async () => fireEvent.click(submit()));

    expect(onClone).toHaveBeenCalledWith(PROJECT.httpUrlToRepo, "/tmp/destino", "Mi proyecto", { shallow: false, sparse: false });
    await screen.findByText("No se pudo clonar.");
    expect(screen.getByText(/No se pudo abrir la copia local automáticamente/)).toBeTruthy();
    expect(screen.getByText("La carpeta destino debe estar vacía.")).toBeTruthy();
    typeInto("Carpeta de destino", "/tmp/otra");
    expect(screen.queryByText("No se pudo clonar.")).toBeNull();
  });

  it("lets the form go without templates when the options fail, and retries them", async () => {
    answers.gitlab_list_project_creation_options = () => Promise.reject(new Error("No se pudo conectar de forma segura con GitLab."));
    renderPanel();
    await screen.findByText("No se cargaron todas las opciones de GitLab.");
    typeInto("Nombre del proyecto", "Mi proyecto");
    fireEvent.click(screen.getByRole("checkbox", { name: /Activar SAST/ }));
    expect(submit().disabled).toBe(false);
    expect((screen.getByRole("button", { name: "Plantilla .gitignore de GitLab" }) as HTMLButtonElement).disabled).toBe(true);

    answers.gitlab_list_project_creation_options = () => Promise.resolve(OPTIONS);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Reintentar" })));
    await waitFor(() => expect(screen.queryByText("No se cargaron todas las opciones de GitLab.")).toBeNull());
    expect(screen.getByText("Se creará en ana.")).toBeTruthy();
  });

  it("reads again on every activation, resets the destination and drops late answers", async () => {
    const props = renderPanel();
    await formReady();
    typeInto("Nombre del proyecto", "Se queda");
    fireEvent.click(screen.getByRole("radio", { name: /Crear y abrir en Tarnwick/ }));
    typeInto("Carpeta de destino", "/tmp/escrita");

    const late = deferred<unknown>();
    answers.gitlab_auth_status = () => late.promise;
    props.rerender({ active: false });
    props.rerender({ active: true });
    props.rerender({ active: false });
    await act(async () => late.resolve({ configured: true, account: null, canCreateProjects: false, error: null }));
    expect(screen.queryByText("Conecta GitLab para crear proyectos")).toBeNull();

    answers.gitlab_auth_status = () => Promise.resolve(CONNECTED);
    props.rerender({ active: true });
    await formReady();
    expect(field("Nombre del proyecto").value).toBe("Se queda");
    expect(field("Carpeta de destino").value).toBe("/home/ana/Escritorio");
    expect(calls("gitlab_auth_status")).toHaveLength(3);
  });
});
