// What the settings read from this machine: the shells a terminal can start.

import { isRecord } from "../../repository";
import { BackendGateway } from "../gateway";

export interface TerminalShell {
  id: string;
  label: string;
  isDefault: boolean;
}

export function readShells(value: unknown): TerminalShell[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter(isRecord)
    .filter((item) => typeof item.id === "string" && typeof item.label === "string")
    .map((item) => ({ id: item.id as string, label: item.label as string, isDefault: item.isDefault === true }));
}

export const settingsClient = {
  terminalShells: async (): Promise<TerminalShell[]> => readShells(await BackendGateway.listTerminalShells()),
};
