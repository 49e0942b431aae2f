// The desktop integration: the code editors installed on this computer, and the Git this
// computer runs with how to install it.

import { BackendGateway } from "../gateway";
import { isRecord } from "../../repository";
import { field, optionalField, recordOf, recordsOf } from "./read";

export interface ExternalEditor {
  id: string;
  name: string;
  /** The launcher to start, an absolute path. */
  path: string;
}

export function readExternalEditors(value: unknown): ExternalEditor[] {
  return recordsOf(value).map((item) => ({ id: field(item, "id", "string"), name: field(item, "name", "string"), path: field(item, "path", "string") }));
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
  const item = recordOf(value);
  return {
    method: field(item, "method", "string"),
    label: field(item, "label", "string"),
    available: field(item, "available", "boolean"),
    officialUrl: field(item, "officialUrl", "string"),
    manualCommand: optionalField(item, "manualCommand", "string"),
    note: field(item, "note", "string"),
  };
}

/** Reads the environment record; an answer without one is the detection's failure. */
export function readGitEngineEnvironment(value: unknown): GitEngineEnvironment {
  if (!isRecord(value)) throw new Error(EMPTY_GIT_ENGINE_ANSWER);
  return {
    os: field(value, "os", "string"),
    osName: field(value, "osName", "string"),
    architecture: field(value, "architecture", "string"),
    version: optionalField(value, "version", "string"),
    executable: optionalField(value, "executable", "string"),
    installed: field(value, "installed", "boolean"),
    compatible: field(value, "compatible", "boolean"),
    minimumVersion: field(value, "minimumVersion", "string"),
    error: optionalField(value, "error", "string"),
    installation: readOffer(value.installation),
  };
}

export function readGitInstallResult(value: unknown): GitInstallResult {
  const item = recordOf(value);
  return {
    environment: readGitEngineEnvironment(item.environment),
    pending: field(item, "pending", "boolean"),
    message: field(item, "message", "string"),
  };
}

export const desktopClient = {
  detectEditors: async (): Promise<ExternalEditor[]> => readExternalEditors(await BackendGateway.detectExternalEditors()),
  gitEnvironment: async (): Promise<GitEngineEnvironment> => readGitEngineEnvironment(await BackendGateway.gitEnvironment()),
  installGit: async (): Promise<GitInstallResult> => readGitInstallResult(await BackendGateway.installGitEngine()),
};
