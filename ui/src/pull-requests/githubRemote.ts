// Finding the open repository's GitHub repository among its remotes.

import { GITHUB_HOST } from "../shared/links";
import type { GitRemote } from "../shared/repository";

/** The GitHub repository a remote points at. */
export interface GitHubRemoteTarget {
  provider: "github";
  remoteName: string;
  owner: string;
  repository: string;
  /** The repository's web page. */
  webUrl: string;
}

const NAME_PIECE = /^[A-Za-z0-9_.-]+$/;
const SCP_FORM = /^git@([^:/]+):(.*)$/i;

/** The repository path of a remote address on GitHub, or null for any other address. */
function githubPathOf(address: string): string | null {
  const trimmed = address.trim();
  if (trimmed === "") return null;
  const scp = SCP_FORM.exec(trimmed);
  if (scp) return scp[1].toLowerCase() === GITHUB_HOST ? scp[2] : null;
  let url: URL;
  try {
    url = new URL(trimmed);
  } catch {
    return null;
  }
  return url.hostname.toLowerCase() === GITHUB_HOST ? url.pathname : null;
}

/** Owner and repository of a remote address on GitHub, or null. */
export function githubRepositoryOf(address: string): { owner: string; repository: string } | null {
  const path = githubPathOf(address);
  if (path === null) return null;
  const pieces = path
    .replace(/^\/+/, "")
    .replace(/\/+$/, "")
    .replace(/\.git$/i, "")
    .split("/")
    .filter((piece) => piece !== "");
  if (pieces.length !== 2) return null;
  const decoded: string[] = [];
  for (const piece of pieces) {
    let value: string;
    try {
      value = decodeURIComponent(piece);
    } catch {
      return null;
    }
    // "." and ".." are no repository names: GitHub's own check refuses them too.
    if (!NAME_PIECE.test(value) || value === "." || value === "..") return null;
    decoded.push(value);
  }
  return { owner: decoded[0], repository: decoded[1] };
}

/** The remotes in the order they are tried: "origin" first, then by name. */
function orderedRemotes(remotes: readonly GitRemote[]): GitRemote[] {
  return [...remotes].sort((a, b) => {
    if (a.name === "origin" || b.name === "origin") return a.name === "origin" ? (b.name === "origin" ? 0 : -1) : 1;
    return a.name.localeCompare(b.name);
  });
}

/** The first GitHub repository among the remotes (push address before fetch address), or null. */
export function detectGitHubRemote(remotes: readonly GitRemote[]): GitHubRemoteTarget | null {
  for (const remote of orderedRemotes(remotes)) {
    for (const address of [remote.pushUrl, remote.fetchUrl]) {
      const found = githubRepositoryOf(address);
      if (found) {
        return {
          provider: "github",
          remoteName: remote.name,
          ...found,
          webUrl: `https://${GITHUB_HOST}/${encodeURIComponent(found.owner)}/${encodeURIComponent(found.repository)}`,
        };
      }
    }
  }
  return null;
}

/** "{owner}/{repository}" of a target, or "" without one. */
export const repositoryKeyOf = (target: GitHubRemoteTarget | null): string => (target ? `${target.owner}/${target.repository}` : "");
