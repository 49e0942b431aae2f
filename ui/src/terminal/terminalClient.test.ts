import { describe, expect, it } from "vitest";
import { readCommandResult, readSessionInfo, terminalClient } from "../shared/backend/clients";
import { fakeShellForEachTest } from "../shared/testing/fakeShell";

const shell = fakeShellForEachTest();

describe("terminal client", () => {
  it("calls the session commands with their arguments", async () => {
    shell.respondWith(async (cmd) => {
      if (cmd === "start_terminal_session") return { sessionId: "terminal-3", prompt: "/r $", cwd: "/r", shellId: "bash", shellLabel: "Bash" };
      if (cmd === "execute_terminal_command") return { command: "pwd", output: "/r\n", cwd: "/r", exitCode: 0, succeeded: true };
      if (cmd === "list_terminal_shells") return [{ id: "bash", label: "Bash", isDefault: true }];
      return null;
    });
    expect(await terminalClient.listShells()).toEqual([{ id: "bash", label: "Bash", isDefault: true }]);
    expect((await terminalClient.start("/r", null)).sessionId).toBe("terminal-3");
    expect(await terminalClient.run("terminal-3", "pwd")).toEqual({ command: "pwd", output: "/r\n", cwd: "/r", exitCode: 0, succeeded: true });
    await terminalClient.interrupt("terminal-3");
    await terminalClient.close("terminal-3");
    expect(shell.calls.map((call) => [call.cmd, call.args])).toEqual([
      ["list_terminal_shells", {}],
      ["start_terminal_session", { repoPath: "/r", shellId: null }],
      ["execute_terminal_command", { sessionId: "terminal-3", command: "pwd" }],
      ["interrupt_terminal_command", { sessionId: "terminal-3" }],
      ["close_terminal_session", { sessionId: "terminal-3" }],
    ]);
  });

  it("refuses answers that miss a field the backend always sends", () => {
    expect(() => readSessionInfo(null)).toThrow(/"sessionId" should be a string/);
    expect(() => readCommandResult({ command: "ls", output: 5, cwd: null, exitCode: 0, succeeded: true })).toThrow(/"output" should be a string/);
    expect(() => readCommandResult({ command: "ls", output: "", cwd: 3, exitCode: 0, succeeded: true })).toThrow(/"cwd" should be a string or null/);
  });
});
