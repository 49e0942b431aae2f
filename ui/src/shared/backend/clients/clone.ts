// Cloning a repository into a new folder, with Git's own credentials or with
// the signed-in GitLab or Bitbucket account; the answer is the new root.

import { resolveDesktopDirectory } from "../../bridge";
import { BackendGateway } from "../gateway";
import type { CloneOptions } from "../types";

/** Whose credentials Git clones with: its own, or the stored GitLab or Bitbucket sign-in. */
export type CloneCredentials = "git" | "gitlab" | "bitbucket";

/** The repository root of a clone answer; rejects anything else. */
export function readCloneRoot(value: unknown): string {
  if (typeof value !== "string" || value.trim() === "") throw new Error("No se pudo leer la carpeta del repositorio clonado.");
  return value;
}

export const cloneClient = {
  clone: async (
    url: string,
    destination: string,
    repositoryName: string,
    options: CloneOptions,
    credentials: CloneCredentials = "git",
  ): Promise<string> => {
    const run =
      credentials === "gitlab"
        ? BackendGateway.gitlabCloneRepository
        : credentials === "bitbucket"
          ? BackendGateway.bitbucketCloneRepository
          : BackendGateway.cloneRepository;
    return readCloneRoot(await run(url, destination, repositoryName, { shallow: options.shallow, sparse: options.sparse }));
  },
  /** The user's Desktop folder, where a clone lands unless another folder is chosen. */
  desktopFolder: (): Promise<string> => resolveDesktopDirectory(),
};
