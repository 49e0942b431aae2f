import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GitHubPullRequest } from "../shared/backend/clients/github";
import { BackendError } from "../shared/backend/errors";
import type { GitHubRemoteTarget } from "./githubRemote";
import { sectionHead, usePullRequestSection, type SectionRecord, type SectionServices } from "./PullRequestSection";

const REMOTE: GitHubRemoteTarget = { provider: "github", remoteName: "origin", owner: "ana", repository: "proyecto", webUrl: "https://github.com/ana/proyecto" };
const ACCOUNT = { id: 1, login: "ana", name: null, avatarUrl: null };

const pullRequest = (number: number): GitHubPullRequest => ({
  number,
  title: `Cambio ${number}`,
  body: null,
  state: "open",
  draft: false,
  mergedAt: null,
  htmlUrl: "",
  createdAt: "",
  updatedAt: "",
  comments: 0,
  reviewComments: 0,
  user: { login: "beto" },
  head: { ref: `rama-${number}`, sha: "a".repeat(40) },
  base: { ref: "main", sha: "b".repeat(40) },
});

function Section(props: { remote: GitHubRemoteTarget | null; expanded: boolean; services: SectionServices; openReview?: (n: number | null) => void }) {
  const parts = usePullRequestSection({ githubRemote: props.remote, expanded: props.expanded, openReview: props.openReview ?? vi.fn(), openCreate: vi.fn(), services: props.services });
  return (
    <div>
      <span data-testid="count">{parts.items.length}</span>
      <span data-testid="badge">{parts.count ?? "(none)"}</span>
      <span data-testid="head">{parts.headLabel}</span>
      {parts.headAction}
      <ul>{parts.rows}</ul>
    </div>
  );
}

describe("PullRequestSection", () => {
  afterEach(cleanup);

  it("asks nothing while collapsed", () => {
    const services = { status: vi.fn(), openPullRequests: vi.fn() };
    render(<Section remote={REMOTE} expanded={false} services={services} />);
    expect(services.status).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Crear Pull Request" })).toBeTruthy();
    expect(screen.getByTestId("badge").textContent).toBe("(none)");
    expect(screen.getByTestId("head").textContent).toBe("Pull Requests");
  });

  it("shows «…» in the head while loading, then the count and the number of open pull requests in its name, kept after collapsing", async () => {
    let answer: (list: GitHubPullRequest[]) => void = () => undefined;
    const services = { status: vi.fn(async () => ACCOUNT), openPullRequests: vi.fn(() => new Promise<GitHubPullRequest[]>((resolve) => (answer = resolve))) };
    const view = render(<Section remote={REMOTE} expanded services={services} />);
    expect(screen.getByTestId("badge").textContent).toBe("…");
    expect(screen.getByTestId("head").textContent).toBe("Pull Requests");
    await vi.waitFor(() => expect(services.openPullRequests).toHaveBeenCalled());
    answer([pullRequest(4), pullRequest(5)]);
    await vi.waitFor(() => expect(screen.getByTestId("badge").textContent).toBe("2"));
    expect(screen.getByTestId("head").textContent).toBe("Pull Requests, 2 abiertos");
    view.rerender(<Section remote={REMOTE} expanded={false} services={services} />);
    expect(screen.getByTestId("badge").textContent).toBe("2");
  });

  it("asks to connect first when no GitHub account is stored, and opens the dialog from there", async () => {
    const openReview = vi.fn();
    const services = { status: vi.fn(async () => null), openPullRequests: vi.fn() };
    render(<Section remote={REMOTE} expanded services={services} openReview={openReview} />);
    expect(await screen.findByText("Conecta GitHub para consultar las solicitudes abiertas.")).toBeTruthy();
    expect(services.openPullRequests).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Conectar GitHub" }));
    expect(openReview).toHaveBeenCalledWith(null);
  });

  it("asks for a GitHub remote without one, calling nothing", () => {
    const services = { status: vi.fn(), openPullRequests: vi.fn() };
    render(<Section remote={null} expanded services={services} />);
    expect(screen.getByText("Añade un remoto de GitHub para cargar las solicitudes de este repositorio.")).toBeTruthy();
    expect(services.status).not.toHaveBeenCalled();
  });

  it("shows eight of nine open pull requests and offers all of them", async () => {
    const openReview = vi.fn();
    const services = { status: vi.fn(async () => ACCOUNT), openPullRequests: vi.fn(async () => Array.from({ length: 9 }, (_, i) => pullRequest(i + 1))) };
    render(<Section remote={REMOTE} expanded services={services} openReview={openReview} />);
    const list = await screen.findByRole("list", { name: "Pull Requests abiertos" });
    expect(list.querySelectorAll("li")).toHaveLength(8);
    expect(screen.getByText("GitHub · @ana")).toBeTruthy();
    expect(screen.getByTestId("count").textContent).toBe("9");
    expect(services.openPullRequests).toHaveBeenCalledWith("ana", "proyecto");
    fireEvent.click(screen.getByTitle("Abrir Pull Request #3: Cambio 3"));
    expect(openReview).toHaveBeenCalledWith(3);
    fireEvent.click(screen.getByRole("button", { name: "Ver todas las revisiones" }));
    expect(openReview).toHaveBeenLastCalledWith(null);
  });

  it("shows a refusal with a retry that loads again, and an outage as the offline notice", async () => {
    const status = vi.fn().mockRejectedValueOnce("GitHub rechazó la acción. (403) Sin acceso").mockResolvedValue(ACCOUNT);
    const services = { status, openPullRequests: vi.fn(async () => []) };
    render(<Section remote={REMOTE} expanded services={services} />);
    expect(await screen.findByText("GitHub rechazó la acción. (403) Sin acceso")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(await screen.findByText("No hay Pull Requests abiertos.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Abrir revisiones" })).toBeTruthy();

  });

  // The backend's kind decides, whatever the sentence says: the same words refused for the
  // sign-in are no outage and offer no retry of the connection.
  it.each([
    ["an outage", "offline", true],
    ["a refused sign-in worded like an outage", "authentication", false],
  ] as const)("shows %s as the offline notice only when the kind says so", async (_, kind, offline) => {
    const failure = new BackendError("No se pudo conectar de forma segura con GitHub.", kind);
    const services = { status: vi.fn(async () => Promise.reject(failure)), openPullRequests: vi.fn() };
    render(<Section remote={REMOTE} expanded services={services} />);
    expect(await screen.findByText("No se pudo conectar de forma segura con GitHub.")).toBeTruthy();
    expect(screen.queryByText("Sin conexión con GitHub") !== null).toBe(offline);
  });
});

describe("the section head", () => {
  const record = (status: SectionRecord["status"], count = 0): SectionRecord => ({
    repositoryKey: "ana/proyecto",
    status,
    account: status === "loaded" ? ACCOUNT : null,
    pullRequests: Array.from({ length: count }, (_, i) => pullRequest(i + 1)),
    error: status === "error" ? new BackendError("Sin acceso") : null,
  });
  it.each([
    ["nothing loaded for this remote", null, true, null, "Pull Requests"],
    ["loading while expanded", record("loading"), true, "…", "Pull Requests"],
    ["a load left behind by collapsing", record("loading"), false, null, "Pull Requests"],
    ["no account", record("unauthenticated"), true, null, "Pull Requests"],
    ["a failure", record("error"), true, null, "Pull Requests"],
    ["no remote", record("no-remote"), true, null, "Pull Requests"],
    ["none open", record("loaded"), true, "0", "Pull Requests, 0 abiertos"],
    ["nine open, beyond the eight listed", record("loaded", 9), false, "9", "Pull Requests, 9 abiertos"],
  ] as const)("%s", (_, shown, expanded, count, headLabel) => {
    expect(sectionHead(shown, expanded)).toEqual({ count, headLabel });
  });
});
