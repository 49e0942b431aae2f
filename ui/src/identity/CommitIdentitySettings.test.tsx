import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CommitIdentitySettings } from "./CommitIdentitySettings";

afterEach(cleanup);

function gateway(overrides: Partial<Record<string, (...args: never[]) => Promise<unknown>>> = {}) {
  return {
    githubAuthStatus: vi.fn(() => Promise.resolve({ id: 7, login: "octo", name: "", avatarUrl: null })),
    gitlabAuthStatus: vi.fn(() =>
      Promise.resolve({ configured: true, account: { id: 5, username: "gl", name: "Gi", commitEmail: null, avatarUrl: null }, canCreateProjects: true, error: null }),
    ),
    bitbucketAuthStatus: vi.fn(() => Promise.reject(new Error("sin red"))),
    bitbucketCurrentCommitIdentity: vi.fn(() => Promise.resolve(null)),
    getGlobalCommitIdentity: vi.fn(() => Promise.resolve({ name: null, email: null, source: "missing" })),
    saveGlobalCommitIdentity: vi.fn((name: string, email: string) => Promise.resolve({ name, email, source: "global" })),
    ...overrides,
  };
}

async function setup(calls = gateway(), activeProvider: "github" | null = "github") {
  const onManageIntegrations = vi.fn();
  await act(async () => {
    render(<CommitIdentitySettings activeProvider={activeProvider} onManageIntegrations={onManageIntegrations} gateway={calls} />);
  });
  return { calls, onManageIntegrations };
}

const row = (provider: string) => document.querySelector(`[data-provider="${provider}"]`) as HTMLElement;

describe("CommitIdentitySettings", () => {
  it("shows each provider's state", async () => {
    await setup();
    expect(within(row("github")).getByText("octo · @octo")).toBeTruthy();
    expect(within(row("github")).getByText("7+octo@users.noreply.github.com")).toBeTruthy();
    expect(within(row("github")).getByText("Activa para este remoto")).toBeTruthy();
    expect(row("github").classList.contains("is-active-provider")).toBe(true);
    expect(within(row("gitlab")).getByText("Sin correo de commit")).toBeTruthy();
    expect(within(row("bitbucket")).getByText("No disponible")).toBeTruthy();
    expect(within(row("bitbucket")).getByRole("button", { name: "Conectar" })).toBeTruthy();
  });

  it("warns without a fallback and saves one trimmed", async () => {
    const { calls } = await setup();
    expect(screen.getByText("Configura un respaldo para crear commits en remotos sin sesión.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Configurar identidad" }));
    fireEvent.change(screen.getByLabelText("Nombre para commits locales"), { target: { value: " Ana " } });
    const save = screen.getByRole("button", { name: "Guardar respaldo local" }) as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText("Correo para commits locales"), { target: { value: "a@@b" } });
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Correo para commits locales"), { target: { value: " ana@example.com " } });
    expect(save.disabled).toBe(false);
    await act(async () => fireEvent.click(save));
    expect(calls.saveGlobalCommitIdentity).toHaveBeenCalledWith("Ana", "ana@example.com");
    expect(screen.getByRole("status").textContent).toBe("Identidad local de respaldo guardada para este dispositivo.");
    expect(screen.getByText("Respaldo configurado")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Editar identidad" })).toBeTruthy();
  });

  it("keeps the form open with the backend's message when saving fails", async () => {
    await setup(gateway({ saveGlobalCommitIdentity: () => Promise.reject(new Error("Escribe un correo válido para identificar tus commits.")) }));
    fireEvent.click(screen.getByRole("button", { name: "Configurar identidad" }));
    fireEvent.change(screen.getByLabelText("Nombre para commits locales"), { target: { value: "Ana" } });
    fireEvent.change(screen.getByLabelText("Correo para commits locales"), { target: { value: "a@b" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Guardar respaldo local" })));
    expect(screen.getByRole("alert").textContent).toBe("Escribe un correo válido para identificar tus commits.");
    expect(screen.getByLabelText("Nombre para commits locales")).toBeTruthy();
  });

  it("keeps what the user types when the global identity arrives after the form was opened", async () => {
    let answer!: (value: unknown) => void;
    const late = new Promise((resolve) => (answer = resolve));
    await setup(gateway({ getGlobalCommitIdentity: () => late }));
    fireEvent.click(screen.getByRole("button", { name: "Configurar identidad" }));
    fireEvent.change(screen.getByLabelText("Nombre para commits locales"), { target: { value: "Ana" } });
    await act(async () => answer({ name: "Otro", email: "otro@example.com", source: "global" }));
    expect((screen.getByLabelText("Nombre para commits locales") as HTMLInputElement).value).toBe("Ana");
  });
});
