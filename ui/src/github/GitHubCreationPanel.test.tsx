import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GitHubRepository } from "../shared/backend/clients/github";
import { canSubmitCreation, isValidGitHubName, type SubmitState } from "./creationRules";
import { GitHubCreationPanel, type GitHubCreationPanelProps } from "./GitHubCreationPanel";
import type { CreationServices } from "./useGitHubCreation";

describe("GitHub creation rules", () => {
  it.each([
    ["mi-proyecto", true],
    ["  mi-proyecto  ", true],
    ["a", true],
    ["A.b_c-1", true],
    ["x".repeat(100), true],
    ["x".repeat(101), false],
    ["-proyecto", false],
    [".proyecto", false],
    ["proyecto.", false],
    ["mi proyecto", false],
    ["proyecto/otro", false],
    ["añejo", false],
    ["", false],
    ["   ", false],
  ])("name %j passes: %s", (name, expected) => {
    expect(isValidGitHubName(name)).toBe(expected);
  });

  const ready: SubmitState = { connected: true, options: "loaded", gitignoreTemplate: "", licenseTemplate: "", name: "proyecto", description: "", openAfter: false, destination: "", running: false };
  it.each([
    ["everything in place", {}, true],
    ["no account", { connected: false }, false],
    ["options loading", { options: "loading" }, false],
    ["options missing", { options: "missing" }, false],
    ["options failed, nothing chosen", { options: "failed" }, true],
    ["options failed with a template chosen", { options: "failed", gitignoreTemplate: "Node" }, false],
    ["options failed with a licence chosen", { options: "failed", licenseTemplate: "mit" }, false],
    ["invalid name", { name: "-x" }, false],
    ["350 accented characters", { description: "á".repeat(350) }, true],
    ["351 characters", { description: "a".repeat(351) }, false],
    ["open after without destination", { openAfter: true, destination: "  " }, false],
    ["open after with destination", { openAfter: true, destination: "/home/ana" }, true],
    ["something runs", { running: true }, false],
  ] as const)("submit: %s", (_, change, expected) => {
    expect(canSubmitCreation({ ...ready, ...change })).toBe(expected);
  });
});

const ACCOUNT = { id: 1, login: "ana", name: null, avatarUrl: null };
const CREATED: GitHubRepository = {
  id: 7,
  name: "proyecto",
  fullName: "ana/proyecto",
  description: null,
  private: true,
  fork: false,
  parent: null,
  htmlUrl: "https://github.com/ana/proyecto",
  cloneUrl: "https://github.com/ana/proyecto.git",
  sshUrl: "git@github.com:ana/proyecto.git",
  updatedAt: "",
  owner: { login: "ana", avatarUrl: null },
};

function services(change: Partial<CreationServices> = {}): CreationServices {
  return {
    status: vi.fn(async () => ACCOUNT),
    creationOptions: vi.fn(async () => ({ gitignoreTemplates: ["Node", "Python"], licenses: [{ key: "mit", name: "MIT License" }] })),
    createRepository: vi.fn(async () => CREATED),
    desktopFolder: vi.fn(async () => "/home/ana/Escritorio"),
    chooseFolder: vi.fn(async () => "/home/ana/code"),
    ...change,
  };
}

function show(change: Partial<GitHubCreationPanelProps> & { services: CreationServices }) {
  const props: GitHubCreationPanelProps = { active: true, busy: false, onBusyChange: vi.fn(), onClose: vi.fn(), onClone: vi.fn(async () => undefined), onOpenGitHub: vi.fn(), onConnectGitHub: vi.fn(), ...change };
  return { ...render(<GitHubCreationPanel {...props} />), props };
}

const submitButton = (name: RegExp | string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("GitHubCreationPanel", () => {
  afterEach(cleanup);

  it("asks to connect GitHub first and leads to the integrations", async () => {
    const backend = services({ status: vi.fn(async () => null) });
    const { props } = show({ services: backend });
    expect(await screen.findByText("Conecta GitHub para crear repositorios")).toBeTruthy();
    expect(backend.creationOptions).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Abrir Integraciones" }));
    expect(props.onConnectGitHub).toHaveBeenCalled();
  });

  it("shows a failed check", async () => {
    show({ services: services({ status: vi.fn(async () => Promise.reject("La sesión de GitHub expiró. Conecta tu cuenta de nuevo.")) }) });
    expect(await screen.findByText("No se pudo comprobar GitHub.")).toBeTruthy();
    expect(screen.getByText("La sesión de GitHub expiró. Conecta tu cuenta de nuevo.")).toBeTruthy();
  });

  it("creates without templates after the options failed, sending trimmed texts", async () => {
    const backend = services({ creationOptions: vi.fn(async () => Promise.reject("GitHub no pudo completar la solicitud. (500) Boom")) });
    const { props } = show({ services: backend });
    expect(await screen.findByText("No se cargaron las plantillas de GitHub.")).toBeTruthy();
    const name = screen.getByPlaceholderText("mi-proyecto");
    fireEvent.change(name, { target: { value: "-malo" } });
    expect(screen.getByText("Usa hasta 100 letras, números, puntos, guiones o guiones bajos; comienza con letra o número.")).toBeTruthy();
    expect(submitButton("Crear repositorio").disabled).toBe(true);
    fireEvent.change(name, { target: { value: "  proyecto  " } });
    fireEvent.change(screen.getByPlaceholderText("¿De qué trata este proyecto?"), { target: { value: " Un ejemplo " } });
    fireEvent.click(submitButton("Crear repositorio"));
    expect(await screen.findByText("Creado en GitHub")).toBeTruthy();
    expect(backend.createRepository).toHaveBeenCalledWith({
      name: "proyecto",
      description: "Un ejemplo",
      isPrivate: true,
      initializeReadme: true,
      gitignoreTemplate: null,
      licenseTemplate: null,
    });
    expect(screen.getByText(/Solo se creó en GitHub; no se descargó ni se creó una carpeta local\./)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Abrir repositorio en GitHub" }));
    expect(props.onOpenGitHub).toHaveBeenCalledWith("https://github.com/ana/proyecto");
  });

  it("creates, then hands the clone to the window; a failed clone offers a retry", async () => {
    const runClone = vi.fn().mockRejectedValueOnce(new Error("fatal: destination path already exists")).mockResolvedValue(undefined);
    const backend = services();
    show({ services: backend, onClone: runClone });
    fireEvent.change(await screen.findByPlaceholderText("mi-proyecto"), { target: { value: "proyecto" } });
    await waitFor(() => expect((screen.getByRole("button", { name: "Licencia de GitHub" }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole("button", { name: "Licencia de GitHub" }));
    fireEvent.click(screen.getByRole("option", { name: "MIT License" }));
    fireEvent.click(screen.getByLabelText(/Crear y abrir en Tarnwick/));
    expect((screen.getByDisplayValue("/home/ana/Escritorio") as HTMLInputElement).value).toBe("/home/ana/Escritorio");
    fireEvent.click(submitButton("Crear y abrir"));
    expect(await screen.findByText("No se pudo clonar.")).toBeTruthy();
    expect(backend.createRepository).toHaveBeenCalledWith(expect.objectContaining({ licenseTemplate: "mit", gitignoreTemplate: null }));
    expect(runClone).toHaveBeenCalledWith("https://github.com/ana/proyecto.git", "/home/ana/Escritorio", "proyecto", { shallow: false, sparse: false });
    fireEvent.click(screen.getByRole("button", { name: "Examinar" }));
    await screen.findByDisplayValue("/home/ana/code");
    fireEvent.click(screen.getByRole("button", { name: "Reintentar y abrir" }));
    await waitFor(() => expect(runClone).toHaveBeenCalledTimes(2));
    expect(runClone).toHaveBeenLastCalledWith("https://github.com/ana/proyecto.git", "/home/ana/code", "proyecto", { shallow: false, sparse: false });
  });

  it("shows the creation refusal and keeps the fields", async () => {
    const refusal = "GitHub rechazó los datos. Puede que ya exista un repositorio con ese nombre o que la solicitud no sea válida. Detalle: x (422) y";
    show({ services: services({ createRepository: vi.fn(async () => Promise.reject(refusal)) }) });
    fireEvent.change(await screen.findByPlaceholderText("mi-proyecto"), { target: { value: "proyecto" } });
    await waitFor(() => expect(submitButton("Crear repositorio").disabled).toBe(false));
    fireEvent.click(submitButton("Crear repositorio"));
    expect(await screen.findByText("No se pudo crear el repositorio.")).toBeTruthy();
    expect(screen.getByText(refusal)).toBeTruthy();
    expect((screen.getByPlaceholderText("mi-proyecto") as HTMLInputElement).value).toBe("proyecto");
  });
});
