// The checks and texts of the remote forms: the name proposed for a new
// remote, the hints under each field, and what an edit sends.

import { parseUrl, remoteWebAddress, type Provider } from "../shared/links";
import type { GitRemote } from "../shared/repository";

/** Whether `name` is taken by a remote other than `except`, ignoring letter case. */
export function remoteNameTaken(remotes: readonly GitRemote[], name: string, except?: string): boolean {
  const wanted = name.trim().toLowerCase();
  return remotes.some((remote) => remote.name !== except && remote.name.toLowerCase() === wanted);
}

/** "origin" when free, else "upstream", else the first free "remote-2", "remote-3", … (exact names). */
export function defaultRemoteName(remotes: readonly GitRemote[]): string {
  const names = new Set(remotes.map((remote) => remote.name));
  if (!names.has("origin")) return "origin";
  if (!names.has("upstream")) return "upstream";
  for (let index = 2; ; index += 1) {
    if (!names.has(`remote-${index}`)) return `remote-${index}`;
  }
}

export const remoteCountLabel = (count: number) => `${count}${count === 1 ? " remoto configurado" : " remotos configurados"}`;

// ---- Adding --------------------------------------------------------------

export interface AddRemoteFields {
  name: string;
  fetchUrl: string;
  pushUrl: string;
}

export function addNameHint(remotes: readonly GitRemote[], name: string): { text: string; invalid: boolean } {
  return remoteNameTaken(remotes, name)
    ? { text: "Ya existe un remoto con este nombre.", invalid: true }
    : { text: "El nombre que verás en este repositorio.", invalid: false };
}

export function canAdd(remotes: readonly GitRemote[], fields: AddRemoteFields, busy: boolean): boolean {
  const name = fields.name.trim();
  return !busy && name !== "" && !remoteNameTaken(remotes, name) && fields.fetchUrl.trim() !== "";
}

/** The trimmed values the add flow sends; an empty push URL is none. */
export function addPayload(fields: AddRemoteFields): { name: string; url: string; pushUrl: string | null } {
  const pushUrl = fields.pushUrl.trim();
  return { name: fields.name.trim(), url: fields.fetchUrl.trim(), pushUrl: pushUrl === "" ? null : pushUrl };
}

// ---- Editing -------------------------------------------------------------

export interface EditFields {
  name: string;
  fetchUrl: string;
  pushUrl: string;
}

/** The edit form's first values: the push field shows the fetch URL when the remote has none of its own. */
export function initialEditFields(remote: GitRemote): EditFields {
  return { name: remote.name, fetchUrl: remote.fetchUrl, pushUrl: remote.pushUrl === "" ? remote.fetchUrl : remote.pushUrl };
}

export interface EditHints {
  name: { text: string; invalid: boolean };
  fetchUrl: { text: string; invalid: boolean };
  pushUrl: string;
}

export function editHints(remotes: readonly GitRemote[], remote: GitRemote, fields: EditFields): EditHints {
  const name = fields.name.trim();
  return {
    name:
      name === ""
        ? { text: "Escribe un nombre para el remoto.", invalid: true }
        : remoteNameTaken(remotes, name, remote.name)
          ? { text: "Ya existe otro remoto con este nombre.", invalid: true }
          : { text: "Renombrar conserva el seguimiento de sus ramas.", invalid: false },
    fetchUrl:
      fields.fetchUrl.trim() === ""
        ? { text: "La URL de Fetch / Pull es obligatoria.", invalid: true }
        : { text: "Dirección desde la que obtendrás cambios.", invalid: false },
    pushUrl: "Déjala vacía para publicar en la URL de Fetch.",
  };
}

export function canSaveEdit(remotes: readonly GitRemote[], remote: GitRemote, fields: EditFields, busy: boolean): boolean {
  const initial = initialEditFields(remote);
  const changed = (["name", "fetchUrl", "pushUrl"] as const).some((key) => fields[key].trim() !== initial[key].trim());
  const hints = editHints(remotes, remote, fields);
  return !busy && changed && !hints.name.invalid && !hints.fetchUrl.invalid;
}

/**
 * What saving sends: the trimmed name, and each URL only when it changed (else null),
 * so a masked URL shown in the form is never written back.
 */
export function editPayload(remote: GitRemote, fields: EditFields): { oldName: string; newName: string; fetchUrl: string | null; pushUrl: string | null } {
  const initial = initialEditFields(remote);
  const fetchUrl = fields.fetchUrl.trim();
  const pushUrl = fields.pushUrl.trim();
  return {
    oldName: remote.name,
    newName: fields.name.trim(),
    fetchUrl: fetchUrl !== initial.fetchUrl.trim() ? fetchUrl : null,
    pushUrl: pushUrl !== initial.pushUrl.trim() ? pushUrl : null,
  };
}

// ---- The project's repository on a provider ------------------------------

export interface ProjectRepository {
  remoteName: string;
  /** "owner/name" (GitLab: every group segment too). */
  fullName: string;
  owner: string;
  repository: string;
}

/** The provider page of a remote URL; an HTTPS URL's user name and password are left out first. */
export function remoteProviderAddress(url: string) {
  const direct = remoteWebAddress(url);
  if (direct) return direct;
  const parsed = /^https:\/\/[^/@\s]+@/i.test(url.trim()) ? parseUrl(url.trim()) : null;
  if (!parsed || parsed.port !== "" || parsed.search !== "" || parsed.hash !== "") return null;
  parsed.username = "";
  parsed.password = "";
  return remoteWebAddress(parsed.toString());
}

/** The first remote (upstream first, origin second, then by name) that lies on `provider`. */
export function projectRepository(remotes: readonly GitRemote[], provider: Provider): ProjectRepository | null {
  const rank = (name: string) => ({ upstream: 0, origin: 1 })[name.toLowerCase()] ?? 2;
  const ordered = [...remotes].sort((left, right) => rank(left.name) - rank(right.name) || left.name.localeCompare(right.name));
  for (const remote of ordered) {
    const address = remoteProviderAddress(remote.fetchUrl) ?? remoteProviderAddress(remote.pushUrl);
    if (address?.provider !== provider) continue;
    const segments = new URL(address.url).pathname.split("/").filter(Boolean).map(decodeURIComponent);
    return { remoteName: remote.name, fullName: segments.join("/"), owner: segments.slice(0, -1).join("/"), repository: segments[segments.length - 1] };
  }
  return null;
}
