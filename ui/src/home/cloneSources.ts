// The sources of the clone dialog: their labels and help, what each
// provider's list says in each state, and the search and grouping of the
// entries.

import type { CloneAccountLoad, CloneEntry } from "../shared/backend/clients/clone";
import { BITBUCKET_HOST, GITHUB_HOST, GITLAB_HOST } from "../shared/links";

export type CloneSource = "url" | "github" | "gitlab" | "bitbucket";
export type ProviderSource = Exclude<CloneSource, "url">;

export const PAGE_SIZE = 50;

/** Where the application's installation access is managed on GitHub. */
export const GITHUB_ACCESS_URL = `https://${GITHUB_HOST}/settings/installations`;

export interface SourceInfo {
  /** The entry of the source list. */
  entry: string;
  /** "Información sobre {}". */
  label: string;
  title: string;
  paragraphs: [string, string];
}

export const SOURCES: Record<CloneSource, SourceInfo> = {
  url: {
    entry: "Clonar con URL",
    label: "clonar con URL",
    title: "Clonar con una URL",
    paragraphs: [
      "Pega una URL HTTPS o SSH, o una ruta Git local. El nombre de la carpeta se toma del repositorio.",
      "Git usa las credenciales de tu equipo, como Git Credential Manager o tu llave SSH.",
    ],
  },
  github: {
    entry: GITHUB_HOST,
    label: "clonar desde GitHub",
    title: "Clonar desde GitHub",
    paragraphs: [
      "Aquí aparecen los repositorios a los que Tarnwick tiene acceso. Si falta uno privado, revisa los permisos de la instalación.",
      "El clonado usa Git Credential Manager o SSH configurado en tu equipo; la sesión de GitHub se usa para consultar la lista.",
    ],
  },
  gitlab: {
    entry: GITLAB_HOST,
    label: "clonar desde GitLab",
    title: `Clonar desde ${GITLAB_HOST}`,
    paragraphs: ["Se muestran los proyectos donde eres miembro. La sesión de GitLab permite clonar y hacer Fetch.", "Pull y Push utilizan las credenciales Git configuradas en tu equipo."],
  },
  bitbucket: {
    entry: BITBUCKET_HOST,
    label: "clonar desde Bitbucket",
    title: `Clonar desde ${BITBUCKET_HOST}`,
    paragraphs: [
      "Se muestran los repositorios accesibles en tus workspaces. La sesión de Bitbucket permite clonar y hacer Fetch.",
      "Push por HTTPS requiere el permiso repository:write; Pull usa las credenciales Git del sistema.",
    ],
  },
};

export const CREDENTIALS_NOTE: Record<CloneSource, string> = {
  url: "Git usará las credenciales configuradas en tu equipo (Git Credential Manager o SSH); la sesión OAuth del proveedor no se copia a Git.",
  github: "Git usará las credenciales configuradas en tu equipo (Git Credential Manager o SSH); la sesión OAuth del proveedor no se copia a Git.",
  gitlab: `Tarnwick usará tu sesión OAuth para clonar y hacer Fetch de ${GITLAB_HOST}. El token no se guarda en la URL ni en el repositorio; Pull y Push usan las credenciales Git del sistema.`,
  bitbucket:
    "Tarnwick usará tu sesión OAuth para clonar y hacer Fetch; también puede hacer Push HTTPS si autorizaste repository:write. Pull usa las credenciales Git del sistema. El token no se guarda en la URL ni en el repositorio.",
};

export const PROVIDER_TEXTS: Record<
  ProviderSource,
  { heading: string; search: string; checking: string; noMatch: string; groupWord: string; more: string; footnote: string }
> = {
  github: {
    heading: "Repositorio para clonar",
    search: "Buscar repositorios",
    checking: "Consultando GitHub…",
    noMatch: "Prueba con otro nombre, organización o descripción.",
    groupWord: "propietario",
    more: "Mostrar más repositorios",
    footnote: "Los privados dependen del acceso concedido a Tarnwick.",
  },
  gitlab: {
    heading: "Proyecto para clonar",
    search: "Buscar proyectos",
    checking: "Consultando GitLab…",
    noMatch: "Prueba con otro nombre, grupo o descripción.",
    groupWord: "namespace",
    more: "Mostrar más proyectos",
    footnote: "Se muestran hasta 1,000 proyectos recientes donde eres miembro.",
  },
  bitbucket: {
    heading: "Repositorio para clonar",
    search: "Buscar repositorios o workspaces",
    checking: "Consultando Bitbucket…",
    noMatch: "Prueba con otro nombre o workspace.",
    groupWord: "workspace",
    more: "Mostrar más repositorios",
    footnote: "Los repositorios se agrupan por workspace; los privados requieren el alcance de lectura.",
  },
};

export interface EmptyState {
  title: string;
  text: string;
  /** "integrations": "Abrir Integraciones"; "github-access": "Revisar acceso en GitHub". */
  action: "integrations" | "github-access" | null;
}

/** What a loaded provider shows instead of entries, or null when it has entries to show. */
export function providerEmptyState(source: ProviderSource, load: CloneAccountLoad): EmptyState | null {
  if (source === "github") {
    if (load.account === null) return { title: "Conecta GitHub para ver tus repositorios", text: "La sesión se configura en Ajustes → Integraciones.", action: "integrations" };
    if (load.entries.length === 0)
      return { title: "No hay repositorios disponibles para Tarnwick.", text: "Revisa qué repositorios tiene permitidos la instalación de Tarnwick en GitHub.", action: "github-access" };
    return null;
  }
  if (source === "gitlab") {
    if (!load.configured)
      return { title: "GitLab aún no está configurado", text: "Configura el ID público de OAuth desde Ajustes → Integraciones para consultar proyectos.", action: "integrations" };
    if (load.account === null) return { title: "Conecta GitLab para ver tus proyectos", text: "La sesión se configura en Ajustes → Integraciones.", action: "integrations" };
    if (load.entries.length === 0) return { title: "No hay proyectos disponibles.", text: "La cuenta no tiene proyectos accesibles donde sea miembro.", action: null };
    return null;
  }
  if (!load.configured)
    return { title: "Conecta Bitbucket para ver tus repositorios", text: "Inicia sesión en Ajustes → Integraciones para consultar tus repositorios.", action: "integrations" };
  if (load.account === null)
    return { title: "No se pudo validar la cuenta conectada.", text: "Inicia sesión de nuevo y revisa los permisos de Bitbucket en Ajustes → Integraciones.", action: "integrations" };
  if (load.entries.length === 0) return { title: "No hay repositorios disponibles.", text: "La cuenta no tiene repositorios accesibles en sus workspaces.", action: null };
  return null;
}

/** The entries whose full name, description (and further names) contain the trimmed search, ignoring case. */
export function matchEntries(entries: readonly CloneEntry[], search: string): CloneEntry[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...entries];
  return entries.filter((entry) => [entry.fullName, entry.description, ...entry.searchText].some((text) => text.toLowerCase().includes(needle)));
}

/** The first `shown` entries, grouped in order of first appearance. */
export function groupEntries(entries: readonly CloneEntry[], shown: number): { group: string; entries: CloneEntry[] }[] {
  const groups = new Map<string, CloneEntry[]>();
  for (const entry of entries.slice(0, shown)) {
    const list = groups.get(entry.group);
    if (list) list.push(entry);
    else groups.set(entry.group, [entry]);
  }
  return Array.from(groups, ([group, list]) => ({ group, entries: list }));
}
