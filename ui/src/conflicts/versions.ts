// The checks a result passes before it may be written over a conflicted file.

import type { ConflictVersions } from "../shared/backend/clients";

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
