// Checks of a clone request before anything runs, and where it will land.

import { BITBUCKET_HOST } from "../shared/links";

export const CLONE_REQUEST_ERROR = "Revisa el repositorio y la carpeta donde quieres clonarlo.";

/**
 * An address Git can clone: an http(s), ssh, git or file URL, the scp-like "user@host:path", or a
 * local path (absolute, with a drive letter, or starting with "./", "../" or "~/").
 */
export function isCloneUrl(url: string): boolean {
  if (/^(?:https?|ssh|git|file):\/\/\S+$/i.test(url)) return true;
  if (/^[^\s@]+@[^\s:]+:\S+$/.test(url)) return true;
  // POSIX absolute paths count like the drive-letter ones on this system.
  return /^(?:[A-Za-z]:[\\/]|\/(?!\/)|\.\/|\.\.\/|~\/|\.\\|\.\.\\|~\\)/.test(url);
}

/** A name Git may give the new folder. */
export function isValidRepositoryName(name: string): boolean {
  if (name === "" || name === "." || name === "..") return false;
  if (/[<>:"/\\|?*\u0000-\u001f\u007f]/.test(name)) return false;
  return !/[.\s]$/.test(name);
}

/** The refusal text of a request, or null when it may run. */
export function cloneRequestError(url: string, destination: string, repositoryName: string): string | null {
  const ok = isCloneUrl(url.trim()) && isValidRepositoryName(repositoryName.trim()) && destination.trim() !== "";
  return ok ? null : CLONE_REQUEST_ERROR;
}

/** The folder the clone creates: the destination, its separator, then the name. */
export function cloneTargetPath(destination: string, repositoryName: string): string {
  const base = destination.trim().replace(/[\\/]+$/, "");
  const separator = base.includes("\\") ? "\\" : "/";
  return `${base}${separator}${repositoryName.trim()}`;
}

/** An https address on the public Bitbucket site with at least owner and repository. */
export function isPublicBitbucketUrl(text: string): boolean {
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return false;
  }
  return (
    url.protocol === "https:" &&
    url.hostname === BITBUCKET_HOST &&
    url.username === "" &&
    url.password === "" &&
    url.search === "" &&
    url.hash === "" &&
    url.pathname.split("/").filter(Boolean).length >= 2
  );
}
