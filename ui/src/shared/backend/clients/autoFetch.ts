// The background fetch of the open repository, and the check of the Git program that the
// status bar shows next to it.

import { isRecord } from "../../repository";
import { BackendGateway } from "../gateway";
import { textOrNull } from "./read";

/** What the status bar reads of the Git program found on this machine. */
export interface GitEnvironment {
  /** The output of `git --version`, whole; empty when Git did not run. */
  version: string;
  installed: boolean;
  compatible: boolean;
  /** Why Git is not usable; null when it is. */
  error: string | null;
}

/** The Git environment record, or null when the answer holds none. */
export function readGitEnvironment(value: unknown): GitEnvironment | null {
  if (!isRecord(value)) return null;
  return {
    version: textOrNull(value.version) ?? "",
    installed: value.installed === true,
    compatible: value.compatible === true,
    error: textOrNull(value.error),
  };
}

export const autoFetchClient = {
  /** Fetches every remote of the repository; rejects with Git's message. */
  fetch: async (root: string): Promise<void> => void (await BackendGateway.fetchRepository(root)),
  /** The Git program this machine would run; null when the backend answered nothing usable. */
  gitEnvironment: async (): Promise<GitEnvironment | null> => readGitEnvironment(await BackendGateway.gitEnvironment()),
};
