// The allow-list of addresses the interface may hand to the system browser.

import {
  ATLASSIAN_ACCOUNT_HOST,
  BITBUCKET_CALLBACK,
  BITBUCKET_HOST,
  GIT_PROJECT_HOST,
  GITHUB_HOST,
  GITLAB_CALLBACK,
  GITLAB_HOST,
} from "./hosts";
import { CONTROL, decodeSegment, isValidRefComponent, parseUrl, providerOfHost, repositoryWebAddress } from "./webAddress";

const HEX_HASH = /^[0-9a-f]{7,64}$/i;

// The URL parser drops an empty "?" or "#"; the raw text must not carry them either.
function hasQuery(url: URL, raw: string): boolean {
  return url.search !== "" || raw.includes("?");
}

function hasFragment(url: URL, raw: string): boolean {
  return url.hash !== "" || raw.includes("#");
}

/** No port, no query and no fragment. */
function isBarePage(url: URL, raw: string): boolean {
  return url.port === "" && !hasQuery(url, raw) && !hasFragment(url, raw);
}

function pathSegments(url: URL): string[] {
  return url.pathname.replace(/^\/+/, "").replace(/\/+$/, "").split("/");
}

function isProfilePage(url: URL, raw: string): boolean {
  if (!isBarePage(url, raw)) {
    return false;
  }
  const provider = providerOfHost(url.hostname);
  const segments = pathSegments(url);
  if (!provider || segments.length !== 1) {
    return false;
  }
  const [name] = segments;
  switch (provider) {
    case "GitHub":
      return /^[A-Za-z0-9](?:[A-Za-z0-9-]{0,37}[A-Za-z0-9])?$/.test(name);
    case "GitLab":
      return /^[A-Za-z0-9_.-]{1,255}$/.test(name) && name !== "." && name !== "..";
    case "Bitbucket":
      return (
        /^~?[A-Za-z0-9][A-Za-z0-9._-]{0,126}$/.test(name) ||
        /^%7B[0-9A-Fa-f-]{36}%7D$/i.test(name)
      );
  }
}

function isRepositoryPage(url: URL, raw: string): boolean {
  if (!isBarePage(url, raw)) {
    return false;
  }
  return repositoryWebAddress(url.hostname, url.pathname) !== null;
}

function decodedSegments(url: URL, extraForbidden: RegExp | null): string[] | null {
  const raw = pathSegments(url);
  const decoded: string[] = [];
  for (const segment of raw) {
    if (segment === "") {
      return null;
    }
    const value = decodeSegment(segment);
    if (value === null || value.includes("/") || (extraForbidden && extraForbidden.test(value))) {
      return null;
    }
    decoded.push(value);
  }
  return decoded;
}

// The repository part must be a repository page of the same provider whose
// path is exactly that part.
function repositoryPartMapsBack(host: string, part: string[]): boolean {
  const path = part.map(encodeURIComponent).join("/");
  const address = repositoryWebAddress(host, path);
  return address !== null && address.url === `https://${host}/${path}`;
}

function markerIndex(provider: string, segments: string[], github: string, bitbucket: string, gitlab: string): number {
  if (provider === "GitHub") {
    return segments[2] === github ? 2 : -1;
  }
  if (provider === "Bitbucket") {
    return segments[2] === bitbucket ? 2 : -1;
  }
  for (let index = 2; index < segments.length - 1; index += 1) {
    if (segments[index] === "-" && segments[index + 1] === gitlab) {
      return index;
    }
  }
  return -1;
}

function isBranchPage(url: URL, raw: string): boolean {
  if (!isBarePage(url, raw)) {
    return false;
  }
  const provider = providerOfHost(url.hostname);
  const segments = decodedSegments(url, null);
  if (!provider || !segments || segments.length < 4 || !segments.every(isValidRefComponent)) {
    return false;
  }
  const marker = markerIndex(provider, segments, "tree", "branch", "tree");
  if (marker < 0) {
    return false;
  }
  const afterMarker = provider === "GitLab" ? marker + 2 : marker + 1;
  if (afterMarker >= segments.length) {
    return false;
  }
  return repositoryPartMapsBack(url.hostname, segments.slice(0, marker));
}

function isCommitPage(url: URL, raw: string): boolean {
  if (!isBarePage(url, raw)) {
    return false;
  }
  const provider = providerOfHost(url.hostname);
  const segments = decodedSegments(url, /[\\\u0000-\u001f\u007f]/);
  if (!provider || !segments) {
    return false;
  }
  let repositoryEnd: number;
  if (provider === "GitHub" || provider === "Bitbucket") {
    if (segments.length !== 4 || segments[2] !== (provider === "GitHub" ? "commit" : "commits")) {
      return false;
    }
    repositoryEnd = 2;
  } else {
    repositoryEnd = markerIndex(provider, segments, "", "", "commit");
    if (repositoryEnd < 0 || segments.length !== repositoryEnd + 3) {
      return false;
    }
  }
  if (!HEX_HASH.test(segments[segments.length - 1])) {
    return false;
  }
  return repositoryPartMapsBack(url.hostname, segments.slice(0, repositoryEnd));
}

function queryPairs(url: URL): [string, string][] {
  return Array.from(url.searchParams.entries());
}

function isGitLabAuthorize(url: URL, raw: string): boolean {
  if (url.hostname !== GITLAB_HOST || url.port !== "" || url.pathname !== "/oauth/authorize" || hasFragment(url, raw)) {
    return false;
  }
  const allowed = ["client_id", "redirect_uri", "response_type", "scope", "state", "code_challenge", "code_challenge_method"];
  const pairs = queryPairs(url);
  const keys = pairs.map(([key]) => key);
  if (keys.length !== allowed.length || new Set(keys).size !== keys.length || !keys.every((key) => allowed.includes(key))) {
    return false;
  }
  const value = (key: string) => url.searchParams.get(key) ?? "";
  const scopes = value("scope").split(" ");
  const wanted = ["read_user", "read_api", "read_repository", "api"];
  return (
    value("client_id") !== "" &&
    value("state") !== "" &&
    value("code_challenge") !== "" &&
    value("redirect_uri") === GITLAB_CALLBACK &&
    value("response_type") === "code" &&
    value("code_challenge_method") === "S256" &&
    scopes.length === wanted.length &&
    new Set(scopes).size === scopes.length &&
    scopes.every((scope) => wanted.includes(scope))
  );
}

function isBitbucketAuthorize(url: URL, raw: string): boolean {
  if (url.hostname !== BITBUCKET_HOST || url.port !== "" || url.pathname !== "/site/oauth2/authorize" || hasFragment(url, raw)) {
    return false;
  }
  const allowed = ["client_id", "redirect_uri", "response_type", "state", "scope"];
  const keys = queryPairs(url).map(([key]) => key);
  if (new Set(keys).size !== keys.length || !keys.every((key) => allowed.includes(key))) {
    return false;
  }
  return (
    (url.searchParams.get("client_id") ?? "") !== "" &&
    (url.searchParams.get("state") ?? "") !== "" &&
    url.searchParams.get("response_type") === "code" &&
    url.searchParams.get("redirect_uri") === BITBUCKET_CALLBACK
  );
}

function isFixedPage(url: URL, raw: string, host: string, paths: readonly string[]): boolean {
  return url.hostname === host && paths.includes(url.pathname) && isBarePage(url, raw);
}

/** Whether the interface may open this address in the system browser. */
export function isAllowedExternalUrl(text: string): boolean {
  // A backslash: the URL parser reads it as a slash, other parsers (the browser the address
  // goes to, among them) may read github.com before it as a user name and go to the host after.
  if (CONTROL.test(text) || text.includes("\\")) {
    return false;
  }
  const url = parseUrl(text);
  if (!url || url.protocol !== "https:" || url.username !== "" || url.password !== "") {
    return false;
  }
  if (url.hostname === GITHUB_HOST && url.port === "") {
    return true;
  }
  return (
    isProfilePage(url, text) ||
    isRepositoryPage(url, text) ||
    isBranchPage(url, text) ||
    isCommitPage(url, text) ||
    isFixedPage(url, text, GITLAB_HOST, ["/-/profile/applications"]) ||
    isGitLabAuthorize(url, text) ||
    isBitbucketAuthorize(url, text) ||
    isFixedPage(url, text, ATLASSIAN_ACCOUNT_HOST, ["/manage-profile/security/api-tokens"]) ||
    isFixedPage(url, text, GIT_PROJECT_HOST, ["/install/", "/install/windows", "/install/mac", "/install/linux"])
  );
}
