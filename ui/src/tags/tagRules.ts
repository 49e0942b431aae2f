// The texts and rules of the tag screens: name checks, the search, the
// primary remote, the explanations of where a new tag lands and the lines of
// a tag row.

import type { GitTag, TagTarget } from "../shared/backend/clients/tags";
import type { GitRemote } from "../shared/repository";

/** Where a new tag lands: a branch's tip or a chosen commit; none means HEAD. */
export type TagSelection =
  | { kind: "branch"; branch: string }
  | { kind: "commit"; hash: string; shortHash: string; subject: string }
  | null;

export type TagMode = "lightweight" | "annotated";

export const TAG_MESSAGE_LIMIT = 500;

// Characters Git never takes in a reference name.
const FORBIDDEN_REF_CHARACTER = /[\u0000-\u0020\u007f~^:?*[\\]/;

/**
 * Why a tag name would be refused, in the backend's words, or null. The backend checks it
 * again with Git; this lets the form say so before anything runs.
 */
export function tagNameProblem(name: string): string | null {
  const trimmed = name.trim();
  if (trimmed === "") return "Escribe un nombre para la etiqueta.";
  if (trimmed !== name || name.startsWith("-")) return "El nombre de la etiqueta no es válido.";
  const components = name.split("/");
  const invalid =
    FORBIDDEN_REF_CHARACTER.test(name) ||
    name.includes("..") ||
    name.includes("@{") ||
    name === "@" ||
    name.endsWith(".") ||
    components.some((part) => part === "" || part.startsWith(".") || part.endsWith(".lock"));
  return invalid ? `«${name}» no es un nombre de etiqueta válido.` : null;
}

/** Why a tag message would be refused (annotated tags only), or null. */
export function tagMessageProblem(message: string): string | null {
  const trimmed = message.trim();
  if (trimmed === "") return "Escribe un mensaje para la etiqueta.";
  if (Array.from(trimmed).length > TAG_MESSAGE_LIMIT) return "El mensaje de la etiqueta no puede superar 500 caracteres.";
  return null;
}

/** The tags whose name, hashes, subject or date contain the trimmed search, ignoring case. */
export function filterTags(tags: readonly GitTag[], search: string): readonly GitTag[] {
  const needle = search.trim().toLocaleLowerCase();
  if (needle === "") return tags;
  return tags.filter((tag) =>
    [tag.name, tag.commitHash, tag.shortHash, tag.commitSubject, tag.createdAt].join(" ").toLocaleLowerCase().includes(needle),
  );
}

/** The remote a row pushes to: "origin", else the first one, else none. */
export function primaryRemote(remotes: readonly GitRemote[]): string | null {
  if (remotes.some((remote) => remote.name === "origin")) return "origin";
  return remotes[0]?.name ?? null;
}

/** The remotes a tag menu offers: all of them, less the primary one where the row has its own button. */
export function menuRemotes(remotes: readonly GitRemote[], quickActions: boolean): string[] {
  const primary = quickActions ? primaryRemote(remotes) : null;
  return remotes.map((remote) => remote.name).filter((name) => name !== primary);
}

export const TIP_CLOSING =
  "Los tags son locales hasta que elijas “Subir a…” en su menú. Eliminar un tag local no elimina el commit ni el tag remoto.";

/** The information tip's sentence on where the tag will point. */
export function tagTipText(selection: TagSelection, mode: TagMode): string {
  if (selection?.kind === "commit") {
    return mode === "lightweight"
      ? `El tag ligero apuntará al commit seleccionado ${selection.shortHash} y no guardará mensaje.`
      : `El tag anotado apuntará al commit seleccionado ${selection.shortHash} e incluirá mensaje y autoría.`;
  }
  if (selection?.kind === "branch") {
    return mode === "lightweight"
      ? `El tag ligero apuntará al commit exacto de la rama ${selection.branch} y no guardará mensaje.`
      : `El tag anotado apuntará al commit exacto de la rama ${selection.branch} e incluirá mensaje y autoría.`;
  }
  return "El tag anotado apuntará al HEAD actual; el commit exacto aparece debajo. Los cambios sin commit no se incluyen.";
}

/** The creation point's label. */
export function creationPointLabel(selection: TagSelection, branchText: string): string {
  if (selection?.kind === "commit") return "Commit seleccionado";
  if (selection?.kind === "branch") return `Punta de ${selection.branch}`;
  return branchText.trim() !== "" ? `HEAD de ${branchText}` : "HEAD del repositorio";
}

export function submitLabel(selection: TagSelection, mode: TagMode, creating: boolean): string {
  if (creating) return "Creando…";
  if (mode === "lightweight") return "Crear tag ligero";
  return selection ? "Crear tag anotado" : "Crear tag";
}

/** The row's second line: the short hash and, when known, the date. */
export function tagRowDetail(tag: GitTag): string {
  return tag.createdAt === "" ? tag.shortHash : `${tag.shortHash} · ${tag.createdAt.slice(0, 10)}`;
}

export function tagRowTooltip(tag: GitTag): string {
  return tag.commitSubject === "" ? `Commit ${tag.commitHash}` : `Commit ${tag.commitHash} · ${tag.commitSubject}`;
}

export function tagMenuSubtitle(tag: GitTag): string {
  return tag.commitSubject === "" ? `${tag.name} · ${tag.shortHash}` : `${tag.name} · ${tag.shortHash} · ${tag.commitSubject}`;
}

export const creationProgressDetail = (target: TagTarget, name: string) => `Marcando ${target.reference} · ${target.shortHash} como «${name.trim()}».`;
export const creationSuccess = (target: TagTarget, name: string) => `Etiqueta «${name.trim()}» creada en ${target.reference} · ${target.shortHash}.`;
