// The commit box's texts that send the user to the settings' identity section, by its name in
// the settings sidebar.

/** A commit whose identity has no name or e-mail. */
export const INCOMPLETE_IDENTITY =
  "No hay una identidad completa para este commit. Configura el respaldo local en Ajustes > Identidad o conecta la cuenta del proveedor.";

/** The last line of the identity button's title. */
export const OPEN_IDENTITY = "Abrir Identidad en Ajustes";
