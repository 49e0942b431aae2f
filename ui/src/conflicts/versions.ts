// The versions of a conflicted file as the backend answers them, and the
// checks a result passes before it may be written over the file.

export interface ConflictVersions {
  path: string;
  base: string | null;
  ours: string | null;
  theirs: string | null;
  result: string | null;
  /**
   * False when a version or the work-tree file is not UTF-8 text: their
   * texts then lost bytes, and only a whole version can be taken.
   */
  isText: boolean;
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

export function readConflictVersions(value: unknown, path: string): ConflictVersions {
  const data = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  return {
    path: typeof data.path === "string" ? data.path : path,
    base: textOrNull(data.base),
    ours: textOrNull(data.ours),
    theirs: textOrNull(data.theirs),
    result: textOrNull(data.result),
    isText: data.isText !== false,
  };
}

export const NOT_TEXT_MESSAGE =
  "Este archivo no se puede editar como texto porque no está codificado en UTF-8. Elige una de las versiones completas.";

const REPLACEMENT = "\uFFFD";

/**
 * Why `text` must not be written over the conflicted file, or null when it
 * may. `emptiedOnPurpose` tells whether the user cleared the editor or took
 * an empty version, rather than the editor starting empty.
 */
export function resultRefusal(versions: ConflictVersions, text: string, emptiedOnPurpose: boolean): string | null {
  if (!versions.isText) return NOT_TEXT_MESSAGE;
  if (text === "" && !emptiedOnPurpose && versions.result !== "") {
    return "El resultado está vacío. Usa una de las versiones o escribe el resultado antes de guardar.";
  }
  if (text.includes(REPLACEMENT)) {
    const known = [versions.base, versions.ours, versions.theirs, versions.result].some((version) => version?.includes(REPLACEMENT));
    if (!known) {
      return "El resultado contiene caracteres no válidos (U+FFFD) que no están en ninguna versión del archivo. Revísalo antes de guardar.";
    }
  }
  return null;
}
