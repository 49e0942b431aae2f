import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { TerminalClient, TerminalCommandResult, TerminalSessionInfo } from "../shared/backend/clients";
import TerminalPanel from "./TerminalPanel";

const INFO: TerminalSessionInfo = { sessionId: "terminal-0", prompt: "/work/repo $", cwd: "/work/repo", shellId: "bash", shellLabel: "Bash" };

function result(command: string, output: string, cwd: string | null = "/work/repo", exitCode = 0): TerminalCommandResult {
  return { command, output, cwd, exitCode, succeeded: exitCode === 0 };
}

function fakeClient(overrides: Partial<TerminalClient> = {}): TerminalClient {
  return {
    listShells: vi.fn(async () => []),
    start: vi.fn(async () => INFO),
    run: vi.fn(async (_id: string, command: string) => result(command, `${command} done\n`)),
    interrupt: vi.fn(async () => undefined),
    close: vi.fn(async () => undefined),
    ...overrides,
  };
}

async function openPanel(client: TerminalClient, shellId: string | null = null) {
  const onClose = vi.fn();
  const view = render(<TerminalPanel repoPath="/work/repo" repoName="repo" shellId={shellId} onClose={onClose} client={client} />);
  await waitFor(() => expect(commandInput().disabled).toBe(false));
  return { ...view, onClose };
}

async function send(command: string) {
  const input = screen.getByLabelText("Comando");
  fireEvent.change(input, { target: { value: command } });
  fireEvent.submit(input.closest("form") as HTMLFormElement);
  await waitFor(() => expect(commandInput().readOnly).toBe(false));
}

/** A client whose commands answer only when the test says so. */
function heldClient() {
  const answers: ((value: TerminalCommandResult) => void)[] = [];
  const client = fakeClient({ run: vi.fn(() => new Promise<TerminalCommandResult>((resolve) => answers.push(resolve))) });
  return { client, answer: (value: TerminalCommandResult) => act(async () => answers.shift()?.(value)) };
}

function start(command: string) {
  fireEvent.change(commandInput(), { target: { value: command } });
  fireEvent.submit(commandInput().closest("form") as HTMLFormElement);
}

afterEach(cleanup);

const commandInput = () => screen.getByLabelText("Comando") as HTMLInputElement;

describe("TerminalPanel", () => {
  it("starts a session with the shell chosen when it opened and closes it when it goes", async () => {
    const client = fakeClient();
    const { unmount, rerender } = await openPanel(client, "dash");
    expect(client.start).toHaveBeenCalledWith("/work/repo", "dash");
    expect(screen.getByText("/work/repo $", { selector: "label" })).toBeTruthy();
    // The focus moves in an effect after the field is enabled.
    await waitFor(() => expect(document.activeElement).toBe(commandInput()));
    rerender(<TerminalPanel repoPath="/work/repo" repoName="repo" shellId="bash" onClose={() => undefined} client={client} />);
    expect(client.start).toHaveBeenCalledTimes(1);
    unmount();
    expect(client.close).toHaveBeenCalledWith("terminal-0");
  });

  it("closes a session that answers after the panel went away", async () => {
    let answer: (info: TerminalSessionInfo) => void = () => undefined;
    const client = fakeClient({ start: vi.fn(() => new Promise<TerminalSessionInfo>((resolve) => (answer = resolve))) });
    const { unmount } = render(<TerminalPanel repoPath="/work/repo" repoName="repo" shellId={null} onClose={() => undefined} client={client} />);
    expect(screen.getByText("Iniciando sesión persistente…")).toBeTruthy();
    expect(commandInput().placeholder).toBe("Conectando…");
    unmount();
    await act(async () => answer(INFO));
    expect(client.close).toHaveBeenCalledWith("terminal-0");
  });

  it("runs commands, follows the folder and shows cleaned output", async () => {
    const client = fakeClient({
      run: vi.fn(async (_id: string, command: string) =>
        command === "cd sub" ? result(command, "\n", "/work/repo/sub") : result(command, "\u001b[32mon branch\u001b[0m\r\n\n", "/work/repo/sub", 1),
      ),
    });
    await openPanel(client);
    await send("  cd sub ");
    expect(client.run).toHaveBeenCalledWith("terminal-0", "cd sub");
    expect(screen.getByText("/work/repo/sub $", { selector: "label" })).toBeTruthy();
    await send("git status");
    expect(screen.getByText("on branch")).toBeTruthy();
    const lines = document.querySelectorAll(".terminal-entry-line");
    expect(lines[0].classList.contains("is-success")).toBe(true);
    expect(lines[0].textContent).toBe("/work/repo $ cd sub");
    expect(lines[1].classList.contains("is-error")).toBe(true);
    expect(lines[1].textContent).toBe("/work/repo/sub $ git status");
    expect(document.querySelectorAll(".terminal-entry-output")).toHaveLength(1);
  });

  it("recalls history with the arrow keys and clears without the backend", async () => {
    const client = fakeClient();
    await openPanel(client);
    const input = commandInput;
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    expect(input().value).toBe("");
    await send("first");
    await send("second");
    await send("CLS");
    expect(client.run).toHaveBeenCalledTimes(2);
    expect(document.querySelectorAll(".terminal-entry")).toHaveLength(0);
    fireEvent.keyDown(input(), { key: "ArrowDown" });
    expect(input().value).toBe("");
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    expect(input().value).toBe("CLS");
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    expect(input().value).toBe("first");
    fireEvent.keyDown(input(), { key: "ArrowDown" });
    expect(input().value).toBe("second");
    fireEvent.keyDown(input(), { key: "ArrowDown" });
    fireEvent.keyDown(input(), { key: "ArrowDown" });
    expect(input().value).toBe("");
  });

  it("stops a running command with its button and with Ctrl+C, then takes the next one", async () => {
    const { client, answer } = heldClient();
    await openPanel(client);
    start("sleep 30");
    expect(commandInput().readOnly).toBe(true);
    expect(commandInput().disabled).toBe(false);
    expect(commandInput().placeholder).toBe("Ejecutando… (Ctrl+C para detener)");
    // Ctrl+C over selected text copies it and stops nothing.
    const selection = vi.spyOn(window, "getSelection").mockReturnValue({ toString: () => "texto" } as Selection);
    fireEvent.keyDown(commandInput(), { key: "c", ctrlKey: true });
    selection.mockRestore();
    expect(client.interrupt).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Detener" }));
    expect(client.interrupt).toHaveBeenCalledWith("terminal-0");
    expect((screen.getByRole("button", { name: "Deteniendo…" }) as HTMLButtonElement).disabled).toBe(true);
    expect(commandInput().placeholder).toBe("Deteniendo…");
    await answer(result("sleep 30", "", "/work/repo", 130));
    expect(screen.getByText("Comando detenido.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Detener" })).toBeNull();
    expect(commandInput().readOnly).toBe(false);

    start("git commit");
    fireEvent.keyDown(commandInput(), { key: "C", ctrlKey: true, shiftKey: true });
    expect(client.interrupt).toHaveBeenCalledTimes(2);
    await answer(result("git commit", "error: There was a problem with the editor 'false'.\n", "/work/repo", 1));
    expect(screen.getAllByText("Comando detenido.")).toHaveLength(2);

    // With nothing running, Ctrl+C is the field's own (copy) and stops nothing.
    fireEvent.keyDown(commandInput(), { key: "c", ctrlKey: true });
    expect(client.interrupt).toHaveBeenCalledTimes(2);
    start("echo next");
    await answer(result("echo next", "next\n"));
    expect(screen.getByText("next")).toBeTruthy();
    expect(screen.getAllByText("Comando detenido.")).toHaveLength(2);
  });

  it("closes while a command runs, ending its session", async () => {
    const { client } = heldClient();
    const { onClose, unmount } = await openPanel(client);
    start("sleep 30");
    await waitFor(() => expect(screen.getByRole("button", { name: "Detener" })).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "Cerrar terminal" }));
    expect(onClose).toHaveBeenCalled();
    unmount();
    expect(client.close).toHaveBeenCalledWith("terminal-0");
  });

  it("shows a failed command twice and stays disabled", async () => {
    const client = fakeClient({ run: vi.fn(async () => Promise.reject(new Error("La sesión del terminal terminó inesperadamente. Ábrela de nuevo."))) });
    const { unmount } = await openPanel(client);
    const input = screen.getByLabelText("Comando");
    fireEvent.change(input, { target: { value: "exit" } });
    fireEvent.submit(input.closest("form") as HTMLFormElement);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toContain("terminó inesperadamente"));
    expect(screen.getAllByText("La sesión del terminal terminó inesperadamente. Ábrela de nuevo.")).toHaveLength(2);
    expect(commandInput().disabled).toBe(true);
    unmount();
    expect(client.close).toHaveBeenCalledWith("terminal-0");
  });

  it("shows a failed start as its error", async () => {
    const client = fakeClient({ start: vi.fn(async () => Promise.reject(new Error("El shell seleccionado (zsh) no está disponible en este equipo."))) });
    render(<TerminalPanel repoPath="/work/repo" repoName="repo" shellId="zsh" onClose={() => undefined} client={client} />);
    expect((await screen.findByRole("alert")).textContent).toContain("El shell seleccionado (zsh) no está disponible en este equipo.");
    expect(commandInput().disabled).toBe(true);
  });

  it("resizes with the keys within its bounds and collapses to its header", async () => {
    const client = fakeClient();
    const { onClose } = await openPanel(client);
    const handle = screen.getByRole("separator", { name: "Redimensionar terminal" });
    expect(handle.getAttribute("aria-valuenow")).toBe("260");
    fireEvent.keyDown(handle, { key: "ArrowUp" });
    expect(handle.getAttribute("aria-valuenow")).toBe("284");
    fireEvent.keyDown(handle, { key: "Home" });
    expect(handle.getAttribute("aria-valuenow")).toBe("190");
    fireEvent.keyDown(handle, { key: "End" });
    expect(handle.getAttribute("aria-valuenow")).toBe(String(Math.max(190, Math.min(460, window.innerHeight - 180))));
    fireEvent.click(screen.getByRole("button", { name: "Contraer terminal" }));
    expect(screen.queryByLabelText("Comando")).toBeNull();
    expect(screen.queryByRole("separator")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Expandir terminal" }));
    fireEvent.click(screen.getByRole("button", { name: "Cerrar terminal" }));
    expect(onClose).toHaveBeenCalled();
  });

  it("grows when its handle is dragged up, within its bounds", async () => {
    await openPanel(fakeClient());
    const handle = screen.getByRole("separator", { name: "Redimensionar terminal" });
    fireEvent.pointerDown(handle, { button: 0, clientY: 500, pointerId: 1 });
    fireEvent.pointerMove(handle, { clientY: 450, pointerId: 1 });
    expect(handle.getAttribute("aria-valuenow")).toBe("310");
    fireEvent.pointerMove(handle, { clientY: 900, pointerId: 1 });
    expect(handle.getAttribute("aria-valuenow")).toBe("190");
    fireEvent.pointerUp(handle, { pointerId: 1 });
    fireEvent.pointerMove(handle, { clientY: 100, pointerId: 1 });
    expect(handle.getAttribute("aria-valuenow")).toBe("190");
    fireEvent.pointerDown(handle, { button: 2, clientY: 500, pointerId: 1 });
    fireEvent.pointerMove(handle, { clientY: 400, pointerId: 1 });
    expect(handle.getAttribute("aria-valuenow")).toBe("190");
  });
});
