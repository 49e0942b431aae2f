// The rules of the clone form: the folder name taken from a URL, what the
// URL field says, where the clone will land and which command clones.

import { isCloneUrl, isPublicBitbucketUrl, isValidRepositoryName } from "./cloneRequest";
import type { CloneCredentials } from "../shared/backend/clients/clone";

export const INVALID_URL = "Introduce una URL o ruta Git válida.";
export const NO_FOLDER_NAME = "No se pudo obtener un nombre de carpeta válido de la URL.";
export const NO_DESTINATION = "Elige la carpeta donde quieres guardar el repositorio.";

/** The folder a clone of `url` gets: its last path part without ".git", or "" when that is no valid name. */
export function folderNameFromUrl(url: string): string {
  const address = url.trim().split(/[?#]/, 1)[0].replace(/[\\/]+$/, "");
  const last = address.split(/[/:\\]/).pop() ?? "";
  const name = last.replace(/\.git$/i, "");
  return isValidRepositoryName(name.trim()) ? name.trim() : "";
}

/** What the URL field says once it was left or a submit was tried; null when all is well. */
export function urlProblem(url: string): string | null {
  if (url.trim() === "" || !isCloneUrl(url.trim())) return INVALID_URL;
  return folderNameFromUrl(url) === "" ? NO_FOLDER_NAME : null;
}

/** How a destination is read: absolute, under the home folder ("~/"), or relative to where Tarnwick runs. */
export type DestinationKind = "absolute" | "home" | "relative";

export function destinationKind(destination: string): DestinationKind {
  const text = destination.trim();
  if (text === "~" || text.startsWith("~/")) return "home";
  if (text.startsWith("/") || /^[A-Za-z]:[\\/]/.test(text)) return "absolute";
  return "relative";
}

/** The destination field's message, or null. */
export function destinationProblem(destination: string): string | null {
  return destination.trim() === "" ? NO_DESTINATION : null;
}

/** "Se creará en …", or null while the folder name or the destination is missing. */
export function destinationHint(destination: string, folderName: string): string | null {
  if (!isValidRepositoryName(folderName.trim()) || destination.trim() === "") return null;
  const base = destination.trim().replace(/[\\/]+$/, "");
  const separator = base.includes("\\") ? "\\" : "/";
  const hint = `Se creará en ${base}${separator}${folderName.trim()}`;
  if (destinationKind(destination) === "home") return `${hint} (dentro de tu carpeta personal)`;
  if (destinationKind(destination) === "relative") return `${hint} (ruta relativa a la carpeta de trabajo de Tarnwick)`;
  return hint;
}

/** Where the clone's URL came from. */
export type CloneProvider = "gitlab" | "bitbucket" | "other";

/** The credentials the clone runs with: the provider's, or Bitbucket's for a public Bitbucket address. */
export function cloneCredentials(provider: CloneProvider, url: string): CloneCredentials {
  if (provider === "gitlab") return "gitlab";
  if (provider === "bitbucket" || isPublicBitbucketUrl(url)) return "bitbucket";
  return "git";
}
