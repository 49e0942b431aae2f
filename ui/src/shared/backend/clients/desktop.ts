// The desktop integration: the code editors installed on this computer, and the Git this
// computer runs with how to install it.

import { BackendGateway } from "../gateway";
import { isRecord } from "../../repository";
import { recordsOf, textOf, textOrNull } from "./read";

export interface ExternalEditor {
  id: string;
  name: string;
  /** The launcher to start, an absolute path. */
  path: string;
}

export function readExternalEditors(value: unknown): ExternalEditor[] {
  return recordsOf(value)
    .filter((item) => typeof item.id === "string" && typeof item.name === "string" && typeof item.path === "string")
    .map((item) => ({ id: item.id as string, name: item.name as string, path: item.path as string }));
}

/** How Git can be installed on this system. */
export interface GitInstallationOffer {
  method: string;
  label: string;
  available: boolean;
  officialUrl: string;
  manualCommand: string | null;
  note: string;
}

/** The whole Git environment record: the program, its version, the system and the offer. */
export interface GitEngineEnvironment {
  os: string;
  osName: string;
  architecture: string;
  version: string | null;
  executable: string | null;
  installed: boolean;
  compatible: boolean;
  minimumVersion: string;
  error: string | null;
  installation: GitInstallationOffer;
}

export interface GitInstallResult {
  environment: GitEngineEnvironment;
  pending: boolean;
  message: string;
}

export const EMPTY_GIT_ENGINE_ANSWER = "La detección de Git no devolvió información. Vuelve a comprobar.";

function readOffer(value: unknown): GitInstallationOffer {
  const item = isRecord(value) ? value : {};
  return {
    method: textOf(item.method),
    label: textOf(item.label),
    available: item.available === true,
    officialUrl: textOf(item.officialUrl),
    manualCommand: textOrNull(item.manualCommand),
    note: textOf(item.note),
  };
}

/** Reads the environment record; an answer without one is the detection's failure. */
export function readGitEngineEnvironment(value: unknown): GitEngineEnvironment {
  if (!isRecord(value)) throw new Error(EMPTY_GIT_ENGINE_ANSWER);
  return {
    os: textOf(value.os),
    osName: textOf(value.osName),
    architecture: textOf(value.architecture),
    version: textOrNull(value.version),
    executable: textOrNull(value.executable),
    installed: value.installed === true,
    compatible: value.compatible === true,
    minimumVersion: textOf(value.minimumVersion, "2.25.0"),
    error: textOrNull(value.error),
    installation: readOffer(value.installation),
  };
}

export function readGitInstallResult(value: unknown): GitInstallResult {
  const item = isRecord(value) ? value : {};
  return {
    environment: readGitEngineEnvironment(item.environment),
    pending: item.pending === true,
    message: textOf(item.message),
  };
}

export const desktopClient = {
  detectEditors: async (): Promise<ExternalEditor[]> => readExternalEditors(await BackendGateway.detectExternalEditors()),
  gitEnvironment: async (): Promise<GitEngineEnvironment> => readGitEngineEnvironment(await BackendGateway.gitEnvironment()),
  installGit: async (): Promise<GitInstallResult> => readGitInstallResult(await BackendGateway.installGitEngine()),
};
