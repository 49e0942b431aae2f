import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GitHubPullRequest, PullRequestComment } from "../shared/backend/clients/github";
import type { GitBranch } from "../shared/repository";
import type { GitHubRemoteTarget } from "./githubRemote";
import { PullRequestDialog, type PullRequestDialogProps, type PullRequestServices } from "./PullRequestDialog";

const REMOTE: GitHubRemoteTarget = { provider: "github", remoteName: "origin", owner: "ana", repository: "proyecto", webUrl: "https://github.com/ana/proyecto" };
const ACCOUNT = { id: 1, login: "ana", name: "Ana", avatarUrl: null };

const pullRequest = (number: number, change: Partial<GitHubPullRequest> = {}): GitHubPullRequest => ({
  number,
  title: `Cambio ${number}`,
  body: null,
  state: "open",
  draft: false,
  mergedAt: null,
  htmlUrl: `https://github.com/ana/proyecto/pull/${number}`,
  createdAt: "2026-01-01T10:00:00Z",
  updatedAt: "2026-01-02T10:00:00Z",
  comments: 0,
  reviewComments: 0,
  user: { login: "beto" },
  head: { ref: `rama-${number}`, sha: `${number}`.padStart(40, "a") },
  base: { ref: "main", sha: "b".repeat(40) },
  ...change,
});

const comment = (id: number, kind: "review" | "conversation", createdAt: string, body: string): PullRequestComment => ({
  id,
  author: kind === "review" ? "carla" : "dani",
  body,
  createdAt,
  htmlUrl: `https://github.com/c/${id}`,
  kind,
  path: kind === "review" ? "src/app.ts" : null,
  line: kind === "review" ? 12 : null,
});

function services(change: { github?: Partial<PullRequestServices["github"]>; account?: Partial<PullRequestServices["account"]> } = {}): PullRequestServices {
  return {
    github: {
      defaultBranch: vi.fn(async () => "main"),
      branches: vi.fn(async () => ["main", "feature"]),
      pullRequests: vi.fn(async () => []),
      pullRequest: vi.fn(async (_o: string, _r: string, number: number) => pullRequest(number)),
      conversationComments: vi.fn(async () => []),
      reviewComments: vi.fn(async () => []),
      checkRuns: vi.fn(async () => []),
      createPullRequest: vi.fn(async () => pullRequest(42)),
      ...change.github,
    },
    account: {
      status: vi.fn(async () => ACCOUNT),
      begin: vi.fn(),
      poll: vi.fn(),
      cancel: vi.fn(async () => undefined),
      disconnect: vi.fn(async () => undefined),
      ...change.account,
    },
    newFlowId: () => "flujo-1",
    wait: () => Promise.resolve(),
  };
}

const branch = (name: string, upstream: string | null = null): GitBranch => ({ name, current: true, upstream, ahead: 0, behind: 0 });

function open(props: Partial<PullRequestDialogProps> & { services: PullRequestServices }) {
  const all: PullRequestDialogProps = {
    mode: "create",
    isOpen: true,
    branchName: "feature",
    currentBranch: branch("feature", "origin/feature"),
    githubRemote: REMOTE,
    initialPullRequestNumber: null,
    isBusy: false,
    onClose: vi.fn(),
    onCreated: vi.fn(),
    onOpenUrl: vi.fn(),
    ...props,
  };
  return { ...render(<PullRequestDialog {...all} />), props: all };
}

const createButton = () => screen.getByRole("button", { name: "Crear Pull Request" }) as HTMLButtonElement;
const title = () => screen.getByPlaceholderText("Describe el cambio");

describe("PullRequestDialog without a GitHub remote", () => {
  afterEach(cleanup);

  it.each([
    ["review", "Configura un remoto de GitHub"],
    ["create", "Conecta este repositorio con GitHub"],
  ] as const)("%s mode explains what is missing and calls nothing", async (mode, heading) => {
    const backend = services();
    open({ mode, githubRemote: null, services: backend });
    expect(screen.getByText(heading)).toBeTruthy();
    expect(backend.account.status).not.toHaveBeenCalled();
    expect(backend.github.pullRequests).not.toHaveBeenCalled();
  });
});

describe("PullRequestDialog create mode", () => {
  afterEach(cleanup);

  it("asks to connect first without an account, then signs in through the browser", async () => {
    const backend = services({
      account: {
        status: vi.fn(async () => null),
        begin: vi.fn(async () => ({ verificationUri: "https://auth.tarnwick.app/x", expiresInSeconds: 600, intervalSeconds: 5 })),
        poll: vi.fn().mockResolvedValueOnce({ status: "pending", intervalSeconds: 5 }).mockResolvedValue({ status: "authenticated", user: ACCOUNT, canCreateProjects: false }),
      },
    });
    const { props } = open({ services: backend });
    expect(await screen.findByText("Conecta tu cuenta de GitHub")).toBeTruthy();
    expect(screen.queryByPlaceholderText("Describe el cambio")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /Conectar con GitHub/ }));
    expect(await screen.findByText("GitHub conectado como ana.")).toBeTruthy();
    expect(props.onOpenUrl).toHaveBeenCalledWith("https://auth.tarnwick.app/x", "Autorizar Tarnwick con GitHub");
    expect(backend.account.poll).toHaveBeenCalledTimes(2);
    expect(await screen.findByPlaceholderText("Describe el cambio")).toBeTruthy();
  });

  it("cancels the flow when the authorisation runs out", async () => {
    let clock = 0;
    const backend = {
      ...services({
        account: {
          status: vi.fn(async () => null),
          begin: vi.fn(async () => ({ verificationUri: "https://auth.tarnwick.app/x", expiresInSeconds: 10, intervalSeconds: 4 })),
          poll: vi.fn(async () => ({ status: "pending" as const, intervalSeconds: null })),
        },
      }),
      wait: (milliseconds: number) => {
        clock += milliseconds;
        return Promise.resolve();
      },
      now: () => clock,
    };
    open({ services: backend });
    fireEvent.click(await screen.findByRole("button", { name: /Conectar con GitHub/ }));
    expect(await screen.findByText("La autorización de GitHub expiró. Inicia la conexión de nuevo.")).toBeTruthy();
    expect(backend.account.poll).toHaveBeenCalledTimes(3);
    expect(backend.account.cancel).toHaveBeenCalledWith("flujo-1");
  });

  it("cancels the sign-in in progress when the dialog closes with Escape", async () => {
    const backend = services({
      account: {
        status: vi.fn(async () => null),
        begin: vi.fn(async () => ({ verificationUri: "https://auth.tarnwick.app/x", expiresInSeconds: 600, intervalSeconds: 5 })),
      },
    });
    const never = new Promise<void>(() => undefined);
    const { props } = open({ services: { ...backend, wait: () => never } });
    fireEvent.click(await screen.findByRole("button", { name: /Conectar con GitHub/ }));
    expect(await screen.findByText("La autorización vence en 10 min. La contraseña solo se introduce en GitHub.")).toBeTruthy();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(backend.account.cancel).toHaveBeenCalledWith("flujo-1");
    expect(backend.account.poll).not.toHaveBeenCalled();
  });

  it("proposes the current branch over the default one and keeps creation off until they differ and a title is typed", async () => {
    const backend = services({ github: { branches: vi.fn(async () => ["main", "feature"]) } });
    open({ services: backend, branchName: "main", currentBranch: branch("main", "origin/main") });
    expect(await screen.findByText("El origen y el destino son la misma rama. Elige dos ramas distintas para crear el Pull Request.")).toBeTruthy();
    fireEvent.change(title(), { target: { value: "   " } });
    expect(createButton().disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Rama de origen" }));
    const choices = within(screen.getByRole("listbox", { name: "Rama de origen" }));
    expect(choices.getByRole("option", { name: /main/ }).getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(choices.getByRole("option", { name: /feature/ }));
    expect(screen.queryByText(/misma rama/)).toBeNull();
    expect(createButton().disabled).toBe(true);
    fireEvent.change(title(), { target: { value: "  Arreglo  " } });
    expect(createButton().disabled).toBe(false);
  });

  it("sends the title as typed and goes on to the new pull request", async () => {
    const backend = services();
    const { props } = open({ services: backend });
    await waitFor(() => expect(screen.getByRole("button", { name: "Rama de destino" }).textContent).toContain("main"));
    fireEvent.change(title(), { target: { value: "  Arreglo  " } });
    fireEvent.change(screen.getByPlaceholderText("Contexto, cambios y notas para la revisión…"), { target: { value: "  " } });
    fireEvent.click(screen.getByLabelText("Crear como borrador"));
    fireEvent.click(createButton());
    await waitFor(() => expect(props.onCreated).toHaveBeenCalledWith(42));
    expect(backend.github.createPullRequest).toHaveBeenCalledWith({
      owner: "ana",
      repository: "proyecto",
      headBranch: "feature",
      baseBranch: "main",
      title: "  Arreglo  ",
      body: "  ",
      draft: true,
    });
    expect(screen.getByText("Pull Request #42 creado explícitamente en GitHub.")).toBeTruthy();
  });

  it("keeps the fields and shows the refusal when GitHub does not create it", async () => {
    const backend = services({ github: { createPullRequest: vi.fn(async () => Promise.reject("GitHub no pudo completar la solicitud. (422) No commits")) } });
    const { props } = open({ services: backend });
    await waitFor(() => expect(screen.getByRole("button", { name: "Rama de destino" }).textContent).toContain("main"));
    fireEvent.change(title(), { target: { value: "Arreglo" } });
    fireEvent.submit(title());
    expect(await screen.findByText("GitHub no pudo completar la solicitud. (422) No commits")).toBeTruthy();
    expect((title() as HTMLInputElement).value).toBe("Arreglo");
    expect(props.onCreated).not.toHaveBeenCalled();
  });

  it("marks an unpublished current branch and offers to publish it", async () => {
    const onPublish = vi.fn();
    const backend = services({ github: { branches: vi.fn(async () => ["main"]) } });
    open({ services: backend, branchName: "nueva", currentBranch: branch("nueva"), onPublish });
    expect(await screen.findByText("La rama «nueva» todavía no está publicada en GitHub.")).toBeTruthy();
    fireEvent.change(title(), { target: { value: "Arreglo" } });
    expect(createButton().disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Rama de origen" }));
    expect(within(screen.getByRole("listbox", { name: "Rama de origen" })).getByText("Sin publicar")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Publicar rama" }));
    expect(onPublish).toHaveBeenCalledTimes(1);
  });

  it("shows a failed branch load with a retry and keeps creation off", async () => {
    const branches = vi.fn().mockRejectedValueOnce(new Error("GitHub no encontró el recurso o el token no tiene acceso a él. (404) Not Found")).mockResolvedValue(["main", "feature"]);
    open({ services: services({ github: { branches } }) });
    expect(await screen.findByText("No se pudieron cargar las ramas: GitHub no encontró el recurso o el token no tiene acceso a él. (404) Not Found")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Rama de origen" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await waitFor(() => expect((screen.getByRole("button", { name: "Rama de origen" }) as HTMLButtonElement).disabled).toBe(false));
    expect(branches).toHaveBeenCalledTimes(2);
  });
});

describe("PullRequestDialog review mode", () => {
  afterEach(cleanup);

  it("selects the number it opened with and shows details, checks and one conversation newest first", async () => {
    const backend = services({
      github: {
        pullRequests: vi.fn(async () => [pullRequest(1), pullRequest(2, { draft: true })]),
        pullRequest: vi.fn(async () => pullRequest(2, { draft: true, title: "Cambio 2 completo" })),
        conversationComments: vi.fn(async () => [comment(10, "conversation", "2026-01-01T10:00:00Z", "Primero")]),
        reviewComments: vi.fn(async () => [comment(11, "review", "2026-01-05T10:00:00Z", "")]),
        checkRuns: vi.fn(async () => Promise.reject("GitHub limitó temporalmente las solicitudes. (429) Slow down")),
      },
    });
    open({ mode: "review", initialPullRequestNumber: 2, services: backend });
    const details = await screen.findByRole("region", { name: "Detalle del Pull Request seleccionado" });
    await within(details).findByText("No se pudieron cargar los checks: GitHub limitó temporalmente las solicitudes. (429) Slow down");
    expect(within(details).getByText("Abierto · borrador")).toBeTruthy();
    expect(within(details).getByText("Cambio 2 completo")).toBeTruthy();
    expect(within(details).getByText("Este Pull Request no tiene descripción.")).toBeTruthy();
    expect(within(details).getByText("No hay checks disponibles para el commit de origen.")).toBeTruthy();
    const bodies = within(details).getAllByText(/Comentario vacío\.|Primero/).map((node) => node.textContent);
    expect(bodies).toEqual(["Comentario vacío.", "Primero"]);
    expect(within(details).getByText(/Revisión · src\/app\.ts:12/)).toBeTruthy();
    expect(backend.github.checkRuns).toHaveBeenCalledWith("ana", "proyecto", pullRequest(2).head.sha);
    expect(screen.getByText("Base: main")).toBeTruthy();
  });

  it("filters by state and shows the filter's empty text", async () => {
    const pullRequests = vi.fn(async (_o: string, _r: string, state: string) => (state === "open" ? [pullRequest(1)] : []));
    open({ mode: "review", services: services({ github: { pullRequests } }) });
    expect(await screen.findByText("1 en esta vista")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cerrados" }));
    expect(await screen.findByText("No hay Pull Requests cerrados")).toBeTruthy();
    expect(pullRequests).toHaveBeenLastCalledWith("ana", "proyecto", "closed");
  });

  it("clears everything on disconnection and shows the connect panel", async () => {
    const backend = services({ github: { pullRequests: vi.fn(async () => [pullRequest(1)]) } });
    open({ mode: "review", services: backend });
    await screen.findByText("1 en esta vista");
    fireEvent.click(screen.getByRole("button", { name: "Desconectar" }));
    expect(await screen.findByText("La sesión de GitHub se quitó de este dispositivo.")).toBeTruthy();
    expect(screen.getByText("Conecta GitHub para ver tus revisiones")).toBeTruthy();
    expect(screen.queryByText("Cambio 1")).toBeNull();
  });
});
