import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { desktopClient, type ExternalEditor } from "../shared/backend/clients";
import { SettingsPanel } from "../shared/SettingsPanel";
import { loadPreferredEditor, normalizeEditorPath, savePreferredEditor } from "./preferredEditor";

type Detection = { status: "loading" } | { status: "error"; error: string } | { status: "ready"; editors: ExternalEditor[] };

/** The editor a stored path stands for: the detected one with the same path, else the only one detected. */
export function selectDetectedEditor(editors: readonly ExternalEditor[], storedPath: string | null): ExternalEditor | null {
  if (storedPath !== null) {
    const stored = normalizeEditorPath(storedPath);
    const match = editors.find((editor) => normalizeEditorPath(editor.path) === stored);
    if (match) return match;
  }
  return editors.length === 1 ? editors[0] : null;
}

/** The editor repositories open with; detection runs when the panel shows and on request. */
export function ExternalEditorPanel({ detect = desktopClient.detectEditors }: { detect?: () => Promise<ExternalEditor[]> }) {
  const [detection, setDetection] = useState<Detection>({ status: "loading" });
  const [selectedPath, setSelectedPath] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const generation = useRef(0);

  const runDetection = useCallback(() => {
    const at = ++generation.current;
    setDetection({ status: "loading" });
    detect().then(
      (editors) => {
        if (at !== generation.current) return;
        const selection = selectDetectedEditor(editors, loadPreferredEditor()?.path ?? null);
        savePreferredEditor(selection ? { path: selection.path, label: selection.name } : null);
        setSelectedPath(selection?.path ?? null);
        setDetection({ status: "ready", editors });
      },
      (error) => at === generation.current && setDetection({ status: "error", error: errorMessage(error) }),
    );
  }, [detect]);

  useEffect(() => {
    runDetection();
    return () => {
      generation.current += 1;
    };
  }, [runDetection]);

  const editors = detection.status === "ready" ? detection.editors : [];
  const selected = editors.find((editor) => editor.path === selectedPath) ?? null;
  const value =
    detection.status === "loading"
      ? "Detectando…"
      : selected
        ? selected.name
        : editors.length === 0
          ? "Sin IDE"
          : `${editors.length} disponibles`;
  const needle = search.trim().toLocaleLowerCase();
  const matching = editors.filter((editor) => editor.name.toLocaleLowerCase().includes(needle) || editor.path.toLocaleLowerCase().includes(needle));
  const disabled = detection.status !== "ready" || editors.length === 0;
  const choose = (path: string) => {
    const editor = editors.find((item) => item.path === path);
    if (!editor) return;
    savePreferredEditor({ path: editor.path, label: editor.name });
    setSelectedPath(editor.path);
  };

  return (
    <SettingsPanel
      eyebrow="Editor"
      heading="IDE predeterminado"
      value={value}
      className="external-editor-panel"
      info={{
        title: "Abrir repositorios con un IDE",
        paragraphs: ["Tarnwick detecta los IDE disponibles en este equipo. La selección se guarda localmente; usa «Volver a detectar» después de instalar o actualizar uno."],
      }}
    >
      <div className="searchable-list" role="group" aria-label="Abrir repositorios con">
        <span className="settings-field-label">Abrir repositorios con</span>
        <input type="search" placeholder="Buscar IDE…" aria-label="Buscar IDE…" disabled={disabled} value={search} onChange={(event) => setSearch(event.target.value)} />
        <select
          aria-label="IDE para abrir repositorios"
          size={Math.max(2, Math.min(5, matching.length + (selected ? 0 : 1)))}
          disabled={disabled}
          value={selected?.path ?? ""}
          onChange={(event) => choose(event.target.value)}
        >
          {!selected && (
            <option value="" disabled>
              {editors.length === 0 ? "No hay IDEs disponibles" : "Selecciona un IDE…"}
            </option>
          )}
          {matching.map((editor) => (
            <option key={editor.id} value={editor.path} title={editor.path}>
              {editor.name}
            </option>
          ))}
        </select>
        {editors.length > 0 && matching.length === 0 && <p className="settings-hint">No hay IDEs que coincidan.</p>}
      </div>
      {detection.status === "loading" && <p className="settings-hint">Buscando IDEs instalados en este equipo…</p>}
      {detection.status === "error" && (
        <p className="settings-notice" role="alert">
          No se pudo completar la detección. {detection.error}
        </p>
      )}
      {detection.status === "ready" && editors.length === 0 && <p className="settings-hint">No se encontraron IDEs compatibles.</p>}
      {detection.status === "ready" && editors.length > 0 && !selected && <p className="settings-hint">Selecciona el IDE que quieres usar al abrir un repositorio.</p>}
      <div className="external-editor-actions">
        <button type="button" disabled={detection.status === "loading"} onClick={runDetection}>
          {detection.status === "loading" ? "Buscando…" : "Volver a detectar"}
        </button>
      </div>
    </SettingsPanel>
  );
}
