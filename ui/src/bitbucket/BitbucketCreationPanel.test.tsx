import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { JsonArgs } from "../shared/bridge";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { BitbucketCreationPanel, type BitbucketCreationPanelProps } from "./BitbucketCreationPanel";
import { WORKSPACES_PAGE } from "./BitbucketRepositoryForm";

const ACCOUNT = { uuid: "{u}", accountId: "a1", username: "bea", displayName: "Bea Ruiz", avatarUrl: null };
const STATUS = { configured: true, credentialStored: true, authMethod: "oauth", account: ACCOUNT, error: null };
const WORKSPACES = [
  { slug: "equipo", name: "Equipo", uuid: "{w}", administrator: true },
  { slug: "personal", name: "Personal", uuid: "{p}", administrator: true },
];

function summary(workspace: string, slug: string, projectKey: string | null, projectName: string | null, isPrivate = true) {
  return {
    uuid: `{${slug}}`,
    name: slug,
    fullName: `${workspace}/${slug}`,
    workspace,
    description: null,
    isPrivate,
    webUrl: `https://bitbucket.org/${workspace}/${slug}`,
    cloneUrl: `https://bitbucket.org/${workspace}/${slug}.git`,
    avatarUrl: null,
    updatedAt: null,
    projectKey,
    projectName,
    parentFullName: null,
  };
}

const REPOSITORIES = [summary("equipo", "uno", "P1", "Alpha"), summary("equipo", "dos", "P2", null), summary("equipo", "tres", "P1", "Beta")];
const CREATED = summary("equipo", "mi-repo", "P1", "Beta");

let shell: FakeShell;
let answers: Record<string, (args: JsonArgs | undefined) => Promise<unknown>>;

beforeEach(() => {
  answers = {
    bitbucket_auth_status: () => Promise.resolve(STATUS),
    "plugin:path|resolve_directory": () => Promise.resolve("/home/bea/Escritorio"),
    bitbucket_list_workspaces: () => Promise.resolve(WORKSPACES),
    bitbucket_list_repositories: () => Promise.resolve(REPOSITORIES),
    bitbucket_create_repository: () => Promise.resolve({ repository: CREATED, initializationWarning: null }),
  };
  shell = installFakeShell({ respond: (cmd, args) => (answers[cmd] ? answers[cmd](args) : Promise.reject(new Error(`sin respuesta para ${cmd}`))) });
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function renderPanel(props: Partial<BitbucketCreationPanelProps> = {}) {
  const all: BitbucketCreationPanelProps = {
    active: true,
    busy: false,
    onBusyChange: vi.fn(),
    onClose: vi.fn(),
    onConnectBitbucket: vi.fn(),
    onOpenBitbucket: vi.fn(),
    onClone: vi.fn(() => Promise.resolve()),
    gitignoreOptions: [
      { value: "", label: "No crear .gitignore" },
      { value: "node", label: "Node.js" },
    ],
    licenseOptions: [
      { value: "", label: "No agregar licencia" },
      { value: "mit", label: "MIT License" },
    ],
    currentYear: () => 2031,
    ...props,
  };
  const view = render(<BitbucketCreationPanel {...all} />);
  return { ...all, rerender: (next: Partial<BitbucketCreationPanelProps>) => view.rerender(<BitbucketCreationPanel {...all} {...next} />) };
}

const submit = () => screen.getByRole("button", { name: /Crear repositorio|Crear y abrir|Creando en Bitbucket…/ }) as HTMLButtonElement;
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const typeInto = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const select = (label: string) => screen.getByRole("button", { name: label }) as HTMLButtonElement;
const calls = (cmd: string) => shell.calls.filter((call) => call.cmd === cmd);

async function choose(label: string, option: string) {
  fireEvent.click(select(label));
  fireEvent.click(await screen.findByRole("option", { name: option }));
}

describe("the Bitbucket creation panel before the form", () => {
  it("says it is checking while the status is read", () => {
    answers.bitbucket_auth_status = () => new Promise(() => undefined);
    renderPanel();
    expect(screen.getByRole("status").textContent).toContain("Comprobando Bitbucket y workspaces…");
  });

  it("asks to connect an account first and lists nothing", async () => {
    answers.bitbucket_auth_status = () => Promise.resolve({ ...STATUS, credentialStored: false, authMethod: null, account: null });
    const props = renderPanel();
    await screen.findByText("Conecta Bitbucket para crear repositorios");
    expect(screen.getByText("La conexión se configura en Ajustes → Integraciones.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Abrir Integraciones" }));
    expect(props.onConnectBitbucket).toHaveBeenCalledTimes(1);
    expect(calls("bitbucket_list_workspaces")).toHaveLength(0);
  });

  it("shows the status's failure with the way to the connections", async () => {
    answers.bitbucket_auth_status = () =>
      Promise.resolve({ ...STATUS, account: null, error: "La sesión de Bitbucket venció. Conecta tu cuenta de nuevo." });
    renderPanel();
    await screen.findByText("No se pudo comprobar Bitbucket.");
    expect(screen.getByText("La sesión de Bitbucket venció. Conecta tu cuenta de nuevo.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Abrir Integraciones" })).toBeTruthy();
  });
});

describe("the Bitbucket creation form", () => {
  it("offers the workspaces and the projects seen in the account's repositories", async () => {
    renderPanel();
    await screen.findByText("@bea");
    expect(select("Workspace de Bitbucket").textContent).toBe("Equipo · equipo");
    expect(select("Proyecto de Bitbucket").textContent).toBe("Beta · P1");
    expect(screen.getByText("El repositorio se asignará al proyecto seleccionado.")).toBeTruthy();
    fireEvent.click(select("Proyecto de Bitbucket"));
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(["Proyecto predeterminado de Bitbucket", "Beta · P1", "P2 · P2"]);
    fireEvent.click(screen.getByRole("option", { name: "Proyecto predeterminado de Bitbucket" }));
    expect(screen.getByText(/Sin selección, Bitbucket lo asigna al proyecto más antiguo/)).toBeTruthy();

    await choose("Workspace de Bitbucket", "Personal · personal");
    expect(select("Proyecto de Bitbucket").textContent).toBe("Proyecto predeterminado de Bitbucket");
    await choose("Workspace de Bitbucket", "Equipo · equipo");
    expect(select("Proyecto de Bitbucket").textContent).toBe("Beta · P1");
  });

  it("marks an invalid slug and counts the description", async () => {
    renderPanel();
    await screen.findByText("@bea");
    typeInto("Slug del repositorio", "repo.");
    expect(screen.getByText("Usa hasta 62 letras, números, puntos, guiones o guiones bajos; comienza con letra o número.").className).toBe(
      "clone-dialog-field-error",
    );
    expect(field("Slug del repositorio").getAttribute("aria-invalid")).toBe("true");
    expect(submit().disabled).toBe(true);
    typeInto("Slug del repositorio", " mi-repo ");
    expect(screen.getByText("Se usará en la URL del repositorio y debe ser único en el workspace.")).toBeTruthy();
    typeInto("Descripción (opcional)", "d".repeat(350));
    expect(screen.getByText("350/350 caracteres")).toBeTruthy();
    expect(submit().disabled).toBe(false);
  });

  it("sends the creation and shows the repository with the warning of its first commit", async () => {
    answers.bitbucket_create_repository = () => Promise.resolve({ repository: CREATED, initializationWarning: "No se pudo publicar el commit inicial." });
    const props = renderPanel();
    await screen.findByText("@bea");
    typeInto("Slug del repositorio", " mi-repo ");
    await choose("Licencia inicial", "MIT License");
    await act(async () => fireEvent.click(submit()));

    expect(calls("bitbucket_create_repository")[0].args).toEqual({
      workspace: "equipo",
      projectKey: "P1",
      name: "mi-repo",
      description: "",
      isPrivate: true,
      initializeReadme: true,
      gitignoreTemplate: null,
      licenseTemplate: "mit",
      licenseYear: 2031,
      copyrightHolder: "Bea Ruiz",
    });
    expect(props.onBusyChange).toHaveBeenNthCalledWith(1, true);
    expect(props.onBusyChange).toHaveBeenLastCalledWith(false);
    expect((await screen.findByRole("heading", { name: "equipo/mi-repo" })).id).toBe("bitbucket-create-success-heading");
    expect(screen.getByText("El repositorio privado ya existe en Bitbucket. No se descargó una copia local.")).toBeTruthy();
    expect(screen.getByText("El repositorio sí se creó.")).toBeTruthy();
    expect(screen.getByText("No se pudo publicar el commit inicial.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Abrir repositorio en Bitbucket" }));
    expect(props.onOpenBitbucket).toHaveBeenCalledWith(CREATED.webUrl);
    expect(screen.getAllByRole("button").map((button) => button.textContent?.trim())).toEqual(["Abrir repositorio en Bitbucket", "Listo"]);
  });

  it("keeps the values after a failed creation and clears the failure on the next edit", async () => {
    answers.bitbucket_create_repository = () => Promise.reject("Bitbucket rechazó la solicitud (400).");
    renderPanel();
    await screen.findByText("@bea");
    typeInto("Slug del repositorio", "mi-repo");
    await act(async () => fireEvent.click(submit()));
    expect(screen.getByText("No se pudo crear el repositorio.")).toBeTruthy();
    expect(screen.getByText("Bitbucket rechazó la solicitud (400).")).toBeTruthy();
    expect(field("Slug del repositorio").value).toBe("mi-repo");
    typeInto("Descripción (opcional)", "x");
    expect(screen.queryByText("No se pudo crear el repositorio.")).toBeNull();
  });

  it("with create and open, offers the clone again after a failed clone", async () => {
    const onClone = vi.fn((): Promise<void> => Promise.reject(new Error("Authentication failed")));
    renderPanel({ onClone });
    await screen.findByText("@bea");
    typeInto("Slug del repositorio", "mi-repo");
    fireEvent.click(screen.getByRole("radio", { name: /Crear y abrir en Tarnwick/ }));
    expect(submit().textContent?.trim()).toBe("Crear y abrir");
    await act(async () => fireEvent.click(submit()));

    expect(onClone).toHaveBeenCalledWith(CREATED.cloneUrl, "/home/bea/Escritorio", "mi-repo", { shallow: false, sparse: false });
    await screen.findByText("No se pudo clonar.");
    expect(screen.getByText(/El repositorio privado ya existe en Bitbucket\. No se pudo abrir la copia local automáticamente/)).toBeTruthy();
    onClone.mockImplementation(() => Promise.resolve());
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Reintentar y abrir" })));
    expect(onClone).toHaveBeenCalledTimes(2);
    expect(calls("bitbucket_create_repository")).toHaveLength(1);
  });

  it("without workspaces cannot be sent and points to Bitbucket's workspaces page", async () => {
    answers.bitbucket_list_workspaces = () => Promise.resolve([]);
    const props = renderPanel();
    await screen.findByText("No se encontraron workspaces disponibles para esta cuenta.");
    expect(select("Workspace de Bitbucket").disabled).toBe(true);
    expect(select("Proyecto de Bitbucket").disabled).toBe(true);
    typeInto("Slug del repositorio", "mi-repo");
    expect(submit().disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Abrir workspaces" }));
    expect(props.onOpenBitbucket).toHaveBeenCalledWith(WORKSPACES_PAGE);
  });

  it("shows a failed workspace listing in the form and ignores a failed repository listing", async () => {
    answers.bitbucket_list_workspaces = () => Promise.reject(new Error("Bitbucket no respondió (500)."));
    answers.bitbucket_list_repositories = () => Promise.reject(new Error("no importa"));
    renderPanel();
    await screen.findByText("Bitbucket no respondió (500).");
    expect(screen.getByText("No se pudo crear el repositorio.")).toBeTruthy();
    expect(screen.queryByText("no importa")).toBeNull();
  });

  it("reads again on activation, resets the destination and keeps a created repository", async () => {
    const props = renderPanel();
    await screen.findByText("@bea");
    typeInto("Slug del repositorio", "mi-repo");
    await act(async () => fireEvent.click(submit()));
    await screen.findByRole("heading", { name: "equipo/mi-repo" });
    props.rerender({ active: false });
    props.rerender({ active: true });
    await waitFor(() => expect(calls("bitbucket_auth_status")).toHaveLength(2));
    expect(await screen.findByRole("heading", { name: "equipo/mi-repo" })).toBeTruthy();
  });
});
