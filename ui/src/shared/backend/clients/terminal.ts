// The integrated terminal: shells of this machine, and sessions that run one command at a time.

import { BackendGateway } from "../gateway";
import { recordOf, textOf, textOrNull } from "./read";
import { readShells, type TerminalShell } from "./settings";

/** A started session: its id, the first prompt, its folder and the shell it runs. */
export interface TerminalSessionInfo {
  sessionId: string;
  prompt: string;
  cwd: string;
  shellId: string;
  shellLabel: string;
}

/** One command's answer: its output, the folder afterwards (null when unknown) and its status. */
export interface TerminalCommandResult {
  command: string;
  output: string;
  cwd: string | null;
  exitCode: number | null;
  succeeded: boolean;
}

export function readSessionInfo(value: unknown): TerminalSessionInfo {
  const record = recordOf(value);
  const sessionId = textOf(record.sessionId);
  if (sessionId === "") throw new Error("El terminal no devolvió una sesión.");
  return {
    sessionId,
    prompt: textOf(record.prompt),
    cwd: textOf(record.cwd),
    shellId: textOf(record.shellId),
    shellLabel: textOf(record.shellLabel),
  };
}

export function readCommandResult(value: unknown, command: string): TerminalCommandResult {
  const record = recordOf(value);
  const exitCode = typeof record.exitCode === "number" && Number.isInteger(record.exitCode) ? record.exitCode : null;
  return {
    command: textOf(record.command, command),
    output: textOf(record.output),
    cwd: textOrNull(record.cwd),
    exitCode,
    succeeded: record.succeeded === true,
  };
}

export const terminalClient = {
  listShells: async (): Promise<TerminalShell[]> => readShells(await BackendGateway.listTerminalShells()),
  start: async (repoPath: string, shellId: string | null): Promise<TerminalSessionInfo> =>
    readSessionInfo(await BackendGateway.startTerminalSession(repoPath, shellId)),
  run: async (sessionId: string, command: string): Promise<TerminalCommandResult> =>
    readCommandResult(await BackendGateway.executeTerminalCommand(sessionId, command), command),
  /** Stops the command running in the session, as Ctrl+C does; its answer then comes with status 130. */
  interrupt: async (sessionId: string): Promise<void> => void (await BackendGateway.interruptTerminalCommand(sessionId)),
  close: async (sessionId: string): Promise<void> => void (await BackendGateway.closeTerminalSession(sessionId)),
};

export type TerminalClient = typeof terminalClient;
