// Telling the user that data Tarnwick keeps for them could not be read or saved. The
// backend's message names the damaged file and where its copy was kept.

import type { ShowMessage } from "../shared/notify";

export type LocalDataKind = "workspace" | "saved-repositories";

const TITLES: Record<LocalDataKind, string> = {
  workspace: "No se pudo leer el workspace guardado.",
  "saved-repositories": "No se pudo leer la lista de repositorios recientes.",
};

/**
 * A notice that stays until the user closes it, kept in the centre as an open problem:
 * Tarnwick goes on with its own values, and the user has to know why.
 */
export function reportUnreadableLocalData(showMessage: ShowMessage, kind: LocalDataKind, message: string): void {
  showMessage(
    TITLES[kind],
    "error",
    message,
    { label: "Entendido", ariaLabel: "Cerrar el aviso de datos guardados", run: () => undefined },
    { record: true, active: true, problemKey: `local-data:${kind}`, details: message, action: { kind: "details", label: "Ver detalles" } },
  );
}

export const SAVE_FAILURE_TITLE = "No se pudo guardar el workspace.";

/**
 * Reports each distinct failure of a repeated save once, not on every save; a save that
 * succeeds forgets them, so a failure that comes back later is reported again.
 */
export function createFailureReporter(report: (message: string) => void): {
  failed(message: string): void;
  succeeded(): void;
} {
  const reported = new Set<string>();
  return {
    failed(message) {
      if (reported.has(message)) return;
      reported.add(message);
      report(message);
    },
    succeeded() {
      reported.clear();
    },
  };
}
