// Turning a remote's fetch or push URL into the provider's web pages of the
// repository, a branch or a commit. Every failure gives no address.

import type { GitRemote } from "../repository";
import { providerHosts, type Provider } from "./hosts";

export interface WebAddress {
  provider: Provider;
  url: string;
}

export interface RemoteLink extends WebAddress {
  remoteName: string;
}

// U+0000..U+001F and U+007F.
export const CONTROL = /[\u0000-\u001f\u007f]/;

export function decodeSegment(segment: string): string | null {
  try {
    return decodeURIComponent(segment);
  } catch {
    return null;
  }
}

export function providerOfHost(host: string): Provider | null {
  return Object.hasOwn(providerHosts, host) ? providerHosts[host] : null;
}

/** The repository page for a host and a path, or null. */
export function repositoryWebAddress(host: string, path: string): WebAddress | null {
  const lowerHost = host.toLowerCase();
  const provider = providerOfHost(lowerHost);
  if (!provider) {
    return null;
  }
  const raw = path.replace(/^\/+/, "").replace(/\/+$/, "").split("/");
  if (raw.length < 2 || raw.some((segment) => segment === "")) {
    return null;
  }
  const segments: string[] = [];
  for (const segment of raw) {
    const decoded = decodeSegment(segment);
    if (decoded === null || decoded === "." || decoded === "..") {
      return null;
    }
    if (decoded.includes("\\") || decoded.includes("/") || CONTROL.test(decoded)) {
      return null;
    }
    segments.push(decoded);
  }
  const last = segments.length - 1;
  if (segments[last].endsWith(".git")) {
    segments[last] = segments[last].slice(0, -4);
    if (segments[last] === "") {
      return null;
    }
  }
  if (provider === "GitLab") {
    if (segments.some((segment) => segment === "-")) {
      return null;
    }
  } else if (segments.length !== 2) {
    return null;
  }
  return {
    provider,
    url: `https://${lowerHost}/${segments.map(encodeURIComponent).join("/")}`,
  };
}

export function parseUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

/** The repository page of a remote URL (https, ssh or scp-like), or null. */
export function remoteWebAddress(remoteUrl: string): WebAddress | null {
  const url = remoteUrl.trim();
  if (url === "") {
    return null;
  }
  const parsed = /^[a-z][a-z0-9+.-]*:\/\//i.test(url) ? parseUrl(url) : null;
  if (parsed) {
    if (parsed.search !== "" || parsed.hash !== "" || url.includes("#") || url.includes("?")) {
      return null;
    }
    if (parsed.protocol === "https:") {
      if (parsed.username !== "" || parsed.password !== "" || parsed.port !== "") {
        return null;
      }
    } else if (parsed.protocol === "ssh:") {
      if (parsed.username !== "git" || parsed.password !== "" || (parsed.port !== "" && parsed.port !== "22")) {
        return null;
      }
    } else {
      return null;
    }
    return repositoryWebAddress(parsed.hostname, parsed.pathname);
  }
  const rest = url.startsWith("git@") ? url.slice(4) : url;
  if (rest.includes("@")) {
    return null;
  }
  const colon = rest.indexOf(":");
  if (colon <= 0) {
    return null;
  }
  const host = rest.slice(0, colon);
  if (!providerOfHost(host.toLowerCase())) {
    return null;
  }
  return repositoryWebAddress(host, rest.slice(colon + 1));
}

/** Git's rules for one "/"-separated component of a reference name. */
export function isValidRefComponent(component: string): boolean {
  if (component === "" || component === "." || component === "..") {
    return false;
  }
  if (component.startsWith(".") || component.endsWith(".")) {
    return false;
  }
  if (component.includes("..") || component.includes("@{")) {
    return false;
  }
  if (component.toLowerCase().endsWith(".lock")) {
    return false;
  }
  return !/[\u0000-\u0020\u007f~^:?*[\]\\]/.test(component);
}

const HASH = /^[0-9a-f]{7,64}$/i;

export function branchWebAddress(remoteUrl: string, branch: string): WebAddress | null {
  const base = remoteWebAddress(remoteUrl);
  if (!base) {
    return null;
  }
  const components = branch.split("/");
  if (!components.every(isValidRefComponent)) {
    return null;
  }
  const encoded = components.map(encodeURIComponent).join("/");
  const marker = base.provider === "GitHub" ? "/tree/" : base.provider === "GitLab" ? "/-/tree/" : "/branch/";
  return { provider: base.provider, url: `${base.url}${marker}${encoded}` };
}

export function commitWebAddress(remoteUrl: string, hash: string): WebAddress | null {
  const base = remoteWebAddress(remoteUrl);
  if (!base || !HASH.test(hash)) {
    return null;
  }
  const marker = base.provider === "GitHub" ? "/commit/" : base.provider === "GitLab" ? "/-/commit/" : "/commits/";
  return { provider: base.provider, url: `${base.url}${marker}${hash}` };
}

function collectLinks(
  remotes: readonly GitRemote[],
  address: (url: string) => WebAddress | null,
): RemoteLink[] {
  const links: { link: WebAddress; names: string[] }[] = [];
  for (const remote of remotes) {
    const found = (remote.fetchUrl && address(remote.fetchUrl)) || (remote.pushUrl && address(remote.pushUrl)) || null;
    if (!found) {
      continue;
    }
    const existing = links.find((entry) => entry.link.url === found.url);
    if (existing) {
      if (!existing.names.includes(remote.name)) {
        existing.names.push(remote.name);
      }
    } else {
      links.push({ link: found, names: [remote.name] });
    }
  }
  return links.map(({ link, names }) => ({ ...link, remoteName: names.join(", ") }));
}

/** One link per distinct repository page, in order of first appearance. */
export function repositoryLinks(remotes: readonly GitRemote[]): RemoteLink[] {
  return collectLinks(remotes, remoteWebAddress);
}

export function commitLinks(remotes: readonly GitRemote[], hash: string): RemoteLink[] {
  return collectLinks(remotes, (url) => commitWebAddress(url, hash));
}
