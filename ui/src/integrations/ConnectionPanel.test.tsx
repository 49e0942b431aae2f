import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { JsonArgs } from "../shared/bridge";
import { fakeShellForEachTest, type FakeShell } from "../shared/testing/fakeShell";
import { ConnectionPanel } from "./ConnectionPanel";
import { IntegrationsSection } from "./IntegrationsSection";
import { bitbucketSpec, githubSpec } from "./providers";
import { githubInfo, bitbucketInfo } from "./providerInfo";
import type { FlowClock } from "./signInFlow";

const GITHUB_PAGE = "https://github.com/login/oauth/authorize?client_id=c&state=s";
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

type Answers = Record<string, (args: JsonArgs | undefined) => unknown>;

const shell = fakeShellForEachTest();

function shellAnswering(answers: Answers): FakeShell {
  shell.respondWith(async (cmd, args) => {
    const answer = answers[cmd];
    if (!answer) return null;
    return answer(args);
  });
  return shell;
}

/** A clock whose waits end only when the test says so. */
function manualClock() {
  const waits: (() => void)[] = [];
  const clock: FlowClock = { now: () => 0, wait: () => new Promise<void>((resolve) => waits.push(resolve)) };
  return {
    clock,
    pendingWaits: () => waits.length,
    endWait: async () => {
      await act(async () => waits.shift()?.());
    },
  };
}

const commandsOf = (shell: FakeShell) => shell.calls.map((call) => call.cmd);

const panel = (id: string) => within(document.getElementById(id)!);


describe("integrations section", () => {
  it("loads the three panels and shows each provider as not connected", async () => {
    shellAnswering({
      oauth_broker_configured: () => true,
      github_auth_status: () => null,
      gitlab_auth_status: () => ({ configured: true, account: null, canCreateProjects: false, error: null }),
      bitbucket_auth_status: () => ({ configured: false, credentialStored: false, authMethod: null, account: null, error: null }),
    });
    render(<IntegrationsSection />);
    expect(screen.getByText("Cargando integración de GitHub…")).toBeTruthy();
    await screen.findByText("Conecta GitHub para usar Pull Requests.");
    await screen.findByText("Conecta GitLab para consultar y clonar proyectos.");
    // The Bitbucket panel itself may not be there yet when the other two have loaded.
    await waitFor(() => panel("settings-bitbucket-panel").getByText("OAuth no está configurado"));
    expect(panel("settings-github-panel").getByText("Desconectado")).toBeTruthy();
    expect(panel("settings-gitlab-panel").getByRole("heading").textContent).toBe("GitLab.com");
    expect(panel("settings-bitbucket-panel").getByText("No configurado")).toBeTruthy();
    expect(panel("settings-bitbucket-panel").queryByRole("button", { name: /Conectar/ })).toBeNull();
  });

  // The refusal's kind decides: the same sentence refused for the sign-in offers no retry of the connection.
  it.each([
    ["a lost connection gets the offline notice with a retry", "No se pudo conectar con GitHub.", "offline", true],
    ["a sign-in refused in words of the connection stays a plain alert", "No se pudo conectar de forma segura con GitHub.", "authentication", false],
    ["an authorisation failure stays a plain alert", "La autorización de GitHub no es válida o expiró. Conecta tu cuenta de nuevo. (401) Bad credentials", "authentication", false],
  ])("a failed status: %s", async (_, message, kind, offline) => {
    const shell = shellAnswering({ oauth_broker_configured: () => true, github_auth_status: () => Promise.reject({ message, kind, fromGit: false }) });
    render(<ConnectionPanel spec={githubSpec()} icon={null} info={githubInfo} />);
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain(message);
    expect(within(alert).queryByText("Sin conexión con GitHub") !== null).toBe(offline);
    if (offline) {
      fireEvent.click(within(alert).getByRole("button", { name: "Reintentar" }));
      await screen.findByRole("alert");
      expect(commandsOf(shell).filter((cmd) => cmd === "github_auth_status")).toHaveLength(2);
    }
  });
});

describe("GitHub sign-in in the panel", () => {
  function connectable() {
    const shell = shellAnswering({
      oauth_broker_configured: () => true,
      github_auth_status: () => null,
      github_auth_begin: () => ({ verificationUri: GITHUB_PAGE, expiresInSeconds: 900, intervalSeconds: 5 }),
      github_auth_poll: () => ({ status: "pending", intervalSeconds: 2 }),
    });
    const manual = manualClock();
    const opened: [string, string][] = [];
    const view = render(
      <ConnectionPanel
        spec={githubSpec()}
        icon={null}
        info={githubInfo}
        clock={manual.clock}
        openExternalLink={async (url, label) => {
          opened.push([url, label]);
        }}
      />,
    );
    return { shell, manual, opened, view };
  }

  const flowIdsOf = (shell: FakeShell, cmd: string) => shell.calls.filter((call) => call.cmd === cmd).map((call) => call.args?.flowId);

  it("begins with a fresh UUID, opens the page, polls with that id and shows the account", async () => {
    const { shell, manual, opened } = connectable();
    fireEvent.click(await screen.findByRole("button", { name: "Conectar" }));
    await screen.findByText("La autorización vence en 15 min.");
    expect(screen.getByText("Conectando…")).toBeTruthy();
    expect(opened).toEqual([[GITHUB_PAGE, "Autorizar Tarnwick con GitHub"]]);
    const [flowId] = flowIdsOf(shell, "github_auth_begin");
    expect(flowId).toMatch(UUID_V4);

    await manual.endWait();
    shell.respondWith(async (cmd) =>
      cmd === "github_auth_poll" ? { status: "authenticated", user: { id: 1, login: "ana", name: "Ana", avatarUrl: null } } : null,
    );
    await manual.endWait();
    await screen.findByText("GitHub conectado como @ana.");
    expect(screen.getByText("Conectado")).toBeTruthy();
    expect(screen.getByText("@ana")).toBeTruthy();
    expect(flowIdsOf(shell, "github_auth_poll")).toEqual([flowId, flowId]);
    expect(commandsOf(shell)).not.toContain("github_auth_cancel");
    // The page opens again only through the button of a pending flow.
    fireEvent.click(screen.getByRole("button", { name: "Desconectar" }));
    await screen.findByText("La sesión de GitHub se quitó de este dispositivo.");
  });

  it("cancels with the flow's id, stops polling and offers a new connect with a new id", async () => {
    const { shell, manual } = connectable();
    fireEvent.click(await screen.findByRole("button", { name: "Conectar" }));
    fireEvent.click(await screen.findByRole("button", { name: "Cancelar" }));
    const [first] = flowIdsOf(shell, "github_auth_begin");
    expect(flowIdsOf(shell, "github_auth_cancel")).toEqual([first]);
    await manual.endWait();
    expect(commandsOf(shell)).not.toContain("github_auth_poll");
    expect(manual.pendingWaits()).toBe(0);

    fireEvent.click(await screen.findByRole("button", { name: "Conectar" }));
    await screen.findByText("Autoriza Tarnwick en GitHub");
    const [, second] = flowIdsOf(shell, "github_auth_begin");
    expect(second).toMatch(UUID_V4);
    expect(second).not.toBe(first);
  });

  it("cancels the flow in progress when the panel goes away", async () => {
    const { shell, view } = connectable();
    fireEvent.click(await screen.findByRole("button", { name: "Conectar" }));
    await screen.findByText("Autoriza Tarnwick en GitHub");
    view.unmount();
    expect(flowIdsOf(shell, "github_auth_cancel")).toEqual(flowIdsOf(shell, "github_auth_begin"));
  });

  it("shows the expiry message after the lifetime and cancels in the backend", async () => {
    const shell = shellAnswering({
      oauth_broker_configured: () => true,
      github_auth_status: () => null,
      github_auth_begin: () => ({ verificationUri: GITHUB_PAGE, expiresInSeconds: 4, intervalSeconds: 2 }),
      github_auth_poll: () => ({ status: "pending", intervalSeconds: 2 }),
    });
    vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout"] });
    try {
      render(<ConnectionPanel spec={githubSpec()} icon={null} info={githubInfo} />);
      await act(async () => vi.advanceTimersByTimeAsync(0));
      fireEvent.click(screen.getByRole("button", { name: "Conectar" }));
      await act(async () => vi.advanceTimersByTimeAsync(10000));
      expect(screen.getByRole("alert").textContent).toBe("La autorización de GitHub expiró. Inicia la conexión de nuevo.");
      expect(commandsOf(shell).filter((cmd) => cmd === "github_auth_poll")).toHaveLength(2);
      expect(commandsOf(shell).filter((cmd) => cmd === "github_auth_cancel")).toHaveLength(1);
      expect(screen.getByRole("button", { name: "Conectar" })).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("Bitbucket panel", () => {
  it("shows a stored API token with its migration, and announces a disconnect on the window", async () => {
    shellAnswering({
      bitbucket_auth_status: () => ({
        configured: false,
        credentialStored: true,
        authMethod: "apiToken",
        account: { uuid: "{u}", accountId: "a", username: null, displayName: "Ana Ruiz", avatarUrl: null },
        error: null,
      }),
    });
    const announced = vi.fn();
    window.addEventListener("tarnwick:bitbucket-auth-changed", announced);
    try {
      render(<ConnectionPanel spec={bitbucketSpec()} icon={null} info={bitbucketInfo} />);
      await screen.findByText("Token de aplicación");
      expect((screen.getByRole("button", { name: "Migrar a OAuth" }) as HTMLButtonElement).disabled).toBe(true);
      fireEvent.click(screen.getByRole("button", { name: "Desconectar" }));
      await screen.findByText("La sesión se quitó del almacén seguro de este dispositivo.");
      expect(announced).toHaveBeenCalledTimes(1);
      expect(screen.getByText("OAuth no está configurado")).toBeTruthy();
    } finally {
      window.removeEventListener("tarnwick:bitbucket-auth-changed", announced);
    }
  });
});
