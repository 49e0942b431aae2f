// What the settings read from this machine: the shells a terminal can start.

import { BackendGateway } from "../gateway";
import { recordsOf } from "./read";

export interface TerminalShell {
  id: string;
  label: string;
  isDefault: boolean;
}

export function readShells(value: unknown): TerminalShell[] {
  return recordsOf(value)
    .filter((item) => typeof item.id === "string" && typeof item.label === "string")
    .map((item) => ({ id: item.id as string, label: item.label as string, isDefault: item.isDefault === true }));
}

export const settingsClient = {
  terminalShells: async (): Promise<TerminalShell[]> => readShells(await BackendGateway.listTerminalShells()),
};
