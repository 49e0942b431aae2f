// What the settings read from this machine: the shells a terminal can start
// and the Git installation.

import { BackendGateway } from "../gateway";
import { isRecord } from "../../repository";
import { field, recordsOf, textOrNull } from "./read";

export interface TerminalShell {
  id: string;
  label: string;
  isDefault: boolean;
}

export function readShells(value: unknown): TerminalShell[] {
  return recordsOf(value).map((item) => ({
    id: field(item, "id", "string"),
    label: field(item, "label", "string"),
    isDefault: field(item, "isDefault", "boolean"),
  }));
}

/** The Git that this machine offers: its `git --version` text, whether it is usable, and why not. */
export interface GitEnvironment {
  version: string | null;
  installed: boolean;
  compatible: boolean;
  error: string | null;
}

export const EMPTY_GIT_ENVIRONMENT_ERROR = "La detección de Git no devolvió información. Vuelve a comprobar.";

/** Reads the Git environment record; an answer without one is the detection's failure. */
export function readGitEnvironment(value: unknown): GitEnvironment {
  if (!isRecord(value)) throw new Error(EMPTY_GIT_ENVIRONMENT_ERROR);
  return {
    version: textOrNull(value.version),
    installed: field(value, "installed", "boolean"),
    compatible: field(value, "compatible", "boolean"),
    error: textOrNull(value.error),
  };
}

export const settingsClient = {
  terminalShells: async (): Promise<TerminalShell[]> => readShells(await BackendGateway.listTerminalShells()),
  gitEnvironment: async (): Promise<GitEnvironment> => readGitEnvironment(await BackendGateway.gitEnvironment()),
};
