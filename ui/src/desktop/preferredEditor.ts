// The editor the user opens repositories with, kept in local storage. An older form of the
// preference (a bare path under its own key) is read once and rewritten in the current form.

import { repositoryClient } from "../shared/backend/clients";
import { EDITOR_KEY, type PreferredEditor } from "../shared/menu/repositoryMenu";

export const OLDER_EDITOR_KEY = "tarnwick.preferred-external-editor.v1";

export const NO_PREFERRED_EDITOR = "Elige un IDE en Ajustes > Herramientas antes de abrir el repositorio.";

const LABELS: Record<string, string> = {
  code: "Visual Studio Code",
  cursor: "Cursor",
  devenv: "Visual Studio",
  idea: "IntelliJ IDEA",
  idea64: "IntelliJ IDEA",
  rider: "Rider",
  rider64: "Rider",
  zed: "Zed",
};

/** A readable name for an editor known only by its path. */
export function guessEditorLabel(path: string): string {
  const last = path.split(/[\\/]/).pop() ?? "";
  const bare = last.replace(/\.(exe|app|cmd|bat)$/i, "");
  return LABELS[bare.toLowerCase()] ?? (bare === "" ? "IDE" : bare);
}

/** The path as compared with detected editors: without an extended-length prefix; on Windows also without case and slash differences. */
export function normalizeEditorPath(path: string, userAgent: string = globalThis.navigator?.userAgent ?? ""): string {
  let text = path;
  if (/^\\\\\?\\UNC\\/i.test(text)) text = `\\\\${text.slice(8)}`;
  else if (/^\\\\\?\\/.test(text)) text = text.slice(4);
  return /windows/i.test(userAgent) ? text.replaceAll("/", "\\").toLowerCase() : text;
}

export function loadPreferredEditor(storage: Storage | undefined = globalThis.localStorage): PreferredEditor | null {
  try {
    if (!storage) return null;
    const current = storage.getItem(EDITOR_KEY);
    if (current !== null) {
      const value: unknown = JSON.parse(current);
      if (typeof value === "object" && value !== null) {
        const { path, label } = value as Record<string, unknown>;
        if (typeof path === "string" && typeof label === "string") return { path, label };
      }
    }
    const older = storage.getItem(OLDER_EDITOR_KEY);
    if (older === null || older === "") return null;
    const migrated = { path: older, label: guessEditorLabel(older) };
    storage.setItem(EDITOR_KEY, JSON.stringify(migrated));
    storage.removeItem(OLDER_EDITOR_KEY);
    return migrated;
  } catch {
    return null;
  }
}

export function savePreferredEditor(value: PreferredEditor | null, storage: Storage | undefined = globalThis.localStorage): void {
  try {
    if (value) storage?.setItem(EDITOR_KEY, JSON.stringify(value));
    else storage?.removeItem(EDITOR_KEY);
    storage?.removeItem(OLDER_EDITOR_KEY);
  } catch {
    // The preference is not kept; the next detection offers the choice again.
  }
}

/** Opens the repository with the stored editor; answers that editor. */
export async function openRepositoryWithPreferredEditor(repoPath: string, storage?: Storage): Promise<PreferredEditor> {
  const editor = loadPreferredEditor(storage ?? globalThis.localStorage);
  if (!editor) throw new Error(NO_PREFERRED_EDITOR);
  await repositoryClient.openInEditor(repoPath, editor.path);
  return editor;
}
