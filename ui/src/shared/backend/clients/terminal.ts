// The integrated terminal: shells of this machine, and sessions that run one command at a time.

import { BackendGateway } from "../gateway";
import { field, optionalField, recordOf } from "./read";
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
  const sessionId = field(record, "sessionId", "string");
  if (sessionId === "") throw new Error("El terminal no devolvió una sesión.");
  return {
    sessionId,
    prompt: field(record, "prompt", "string"),
    cwd: field(record, "cwd", "string"),
    shellId: field(record, "shellId", "string"),
    shellLabel: field(record, "shellLabel", "string"),
  };
}

export function readCommandResult(value: unknown): TerminalCommandResult {
  const record = recordOf(value);
  return {
    command: field(record, "command", "string"),
    output: field(record, "output", "string"),
    cwd: optionalField(record, "cwd", "string"),
    exitCode: field(record, "exitCode", "number"),
    succeeded: field(record, "succeeded", "boolean"),
  };
}

export const terminalClient = {
  listShells: async (): Promise<TerminalShell[]> => readShells(await BackendGateway.listTerminalShells()),
  start: async (repoPath: string, shellId: string | null): Promise<TerminalSessionInfo> =>
    readSessionInfo(await BackendGateway.startTerminalSession(repoPath, shellId)),
  run: async (sessionId: string, command: string): Promise<TerminalCommandResult> =>
    readCommandResult(await BackendGateway.executeTerminalCommand(sessionId, command)),
  /** Stops the command running in the session, as Ctrl+C does; its answer then comes with status 130. */
  interrupt: async (sessionId: string): Promise<void> => void (await BackendGateway.interruptTerminalCommand(sessionId)),
  close: async (sessionId: string): Promise<void> => void (await BackendGateway.closeTerminalSession(sessionId)),
};

export type TerminalClient = typeof terminalClient;
