import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell } from "../shared/testing/fakeShell";
import { RepositoryFormModal, type RepositoryFormModalProps } from "./RepositoryFormModal";

const NO_ACCOUNT: Record<string, unknown> = {
  gitlab_auth_status: { configured: true, account: null, canCreateProjects: false, error: null },
  bitbucket_auth_status: { configured: true, credentialStored: false, authMethod: null, account: null, error: null },
  "plugin:path|resolve_directory": "/home/ana/Escritorio",
};

let answers: Record<string, unknown>;

beforeEach(() => {
  answers = { ...NO_ACCOUNT };
  installFakeShell({ respond: (cmd) => (cmd in answers ? Promise.resolve(answers[cmd]) : Promise.reject(new Error(`sin respuesta para ${cmd}`))) });
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function renderDialog(props: Partial<RepositoryFormModalProps> = {}) {
  const all: RepositoryFormModalProps = {
    form: "create",
    switching: false,
    busy: false,
    onBusyChange: vi.fn(),
    onClose: vi.fn(),
    onCreated: vi.fn(),
    showMessage: vi.fn(),
    showProgress: vi.fn(() => ({ dismiss: vi.fn(), error: vi.fn(), update: vi.fn() })) as unknown as RepositoryFormModalProps["showProgress"],
    runClone: vi.fn(() => Promise.resolve()),
    onOpenIntegrations: vi.fn(),
    openLink: vi.fn(),
    ...props,
  };
  render(<RepositoryFormModal {...all} />);
  return all;
}

const entry = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("the destination list of the creation dialog", () => {
  it("starts on this computer with the name field focused and offers the providers", () => {
    renderDialog();
    const list = screen.getByRole("navigation", { name: "Destino" });
    expect(Array.from(list.querySelectorAll("button")).map((button) => button.textContent)).toEqual(["En este equipo", "github.com", "gitlab.com", "bitbucket.org"]);
    expect(entry("En este equipo").getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("region", { name: "Crear un repositorio en este equipo" })).toBeTruthy();
    expect(document.activeElement?.id).toBe("create-repository-name");
  });

  it("shows a provider's panel when its entry is chosen and leads to the connections", async () => {
    const props = renderDialog();
    fireEvent.click(entry("gitlab.com"));
    const region = screen.getByRole("region", { name: "Crear un repositorio en GitLab" });
    await waitFor(() => expect(region.textContent).toContain("Conecta GitLab para crear proyectos"));
    fireEvent.click(screen.getByRole("button", { name: "Abrir Integraciones" }));
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(props.onOpenIntegrations).toHaveBeenCalledTimes(1);

    fireEvent.click(entry("bitbucket.org"));
    expect(await screen.findByText("Conecta Bitbucket para crear repositorios")).toBeTruthy();
  });

  it("holds the list and the connection link while a creation runs", async () => {
    const props = renderDialog({ busy: true });
    expect(entry("gitlab.com").disabled).toBe(true);
    expect(entry("bitbucket.org").disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Cerrar" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(props.onClose).not.toHaveBeenCalled();
  });

  it("clones a created GitLab project through the window's clone flow with GitLab's credentials", async () => {
    answers.gitlab_auth_status = {
      configured: true,
      account: { id: 1, username: "ana", name: null, avatarUrl: null, commitEmail: null },
      canCreateProjects: true,
      error: null,
    };
    answers.gitlab_list_project_creation_options = { namespaces: [], gitignoreTemplates: [], licenses: [] };
    answers.gitlab_create_project = {
      project: {
        id: 9,
        name: "App",
        pathWithNamespace: "ana/app",
        description: null,
        visibility: "private",
        webUrl: "https://gitlab.com/ana/app",
        httpUrlToRepo: "https://gitlab.com/ana/app.git",
        sshUrlToRepo: "git@gitlab.com:ana/app.git",
        lastActivityAt: null,
        forkedFromProject: null,
        namespace: { name: "Ana", fullPath: "ana" },
      },
      initializationWarning: null,
    };
    const props = renderDialog();
    fireEvent.click(entry("gitlab.com"));
    fireEvent.change(await screen.findByLabelText("Nombre del proyecto"), { target: { value: "App" } });
    fireEvent.click(screen.getByRole("radio", { name: /Crear y abrir en Tarnwick/ }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: /Crear proyecto/ })));
    expect(props.runClone).toHaveBeenCalledWith({
      url: "https://gitlab.com/ana/app.git",
      destination: "/home/ana/Escritorio",
      folderName: "App",
      options: { shallow: false, sparse: false },
      provider: "gitlab",
    });
    expect(props.onBusyChange).toHaveBeenCalledWith(true);
    expect(props.onBusyChange).toHaveBeenLastCalledWith(false);
    fireEvent.click(await screen.findByRole("button", { name: "Abrir proyecto en GitLab" }));
    expect(props.openLink).toHaveBeenCalledWith("https://gitlab.com/ana/app", "Proyecto de GitLab");
  });

  it("opens Bitbucket's pages under the name the notices use", async () => {
    answers.bitbucket_auth_status = {
      configured: true,
      credentialStored: true,
      authMethod: "oauth",
      account: { uuid: "{u}", accountId: "a", username: "bea", displayName: "Bea", avatarUrl: null },
      error: null,
    };
    answers.bitbucket_list_workspaces = [];
    answers.bitbucket_list_repositories = [];
    const props = renderDialog();
    fireEvent.click(entry("bitbucket.org"));
    fireEvent.click(await screen.findByRole("button", { name: "Abrir workspaces" }));
    expect(props.openLink).toHaveBeenCalledWith("https://bitbucket.org/account/workspaces", "Repositorio de Bitbucket");
  });
});
