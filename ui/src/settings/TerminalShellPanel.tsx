import { useEffect, useState } from "react";
import { errorMessage } from "../shared/backend";
import { settingsClient, type TerminalShell } from "../shared/backend/clients";
import { SettingsPanel } from "../shared/SettingsPanel";

type Detection = { status: "loading" } | { status: "failed"; error: string } | { status: "ready"; shells: TerminalShell[] };

export interface TerminalShellPanelProps {
  shellId: string | null;
  onChange: (shellId: string | null) => void;
}

/** The shell used by new terminal sessions; detection runs each time the section shows. */
export function TerminalShellPanel({ shellId, onChange }: TerminalShellPanelProps) {
  const [detection, setDetection] = useState<Detection>({ status: "loading" });
  const [missingNotice, setMissingNotice] = useState(false);
  const [search, setSearch] = useState("");

  useEffect(() => {
    let alive = true;
    settingsClient.terminalShells().then(
      (shells) => {
        if (!alive) return;
        setDetection({ status: "ready", shells });
        if (shellId !== null && !shells.some((shell) => shell.id === shellId)) {
          onChange(null);
          setMissingNotice(true);
        }
      },
      (error) => alive && setDetection({ status: "failed", error: errorMessage(error) }),
    );
    return () => {
      alive = false;
    };
    // Detection runs once per showing of the section.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const shells = detection.status === "ready" ? detection.shells : [];
  const fallback = shells.find((shell) => shell.isDefault);
  const chosen = shells.find((shell) => shell.id === shellId);
  const value =
    detection.status === "loading"
      ? "Detectando…"
      : detection.status === "failed"
        ? "No disponible"
        : chosen
          ? chosen.label
          : fallback
            ? `Predeterminada · ${fallback.label}`
            : "Predeterminada del sistema";
  const hint =
    detection.status === "loading"
      ? "Buscando shells disponibles…"
      : detection.status === "failed"
        ? "No se pudo completar la detección. Consulta el detalle abajo."
        : shells.length === 0
          ? "No se detectaron shells compatibles."
          : "Se usará en las nuevas sesiones.";
  const options = [
    { id: "", label: fallback ? `Predeterminada del sistema · ${fallback.label}` : "Predeterminada del sistema" },
    ...shells.map((shell) => ({ id: shell.id, label: shell.isDefault ? `${shell.label} · predeterminado` : shell.label })),
  ];
  const needle = search.trim().toLocaleLowerCase();
  const matching = options.filter((option) => option.label.toLocaleLowerCase().includes(needle));
  const disabled = detection.status !== "ready" || shells.length === 0;

  return (
    <SettingsPanel
      eyebrow="Terminal"
      heading="Consola predeterminada"
      value={value}
      info={{
        title: "Cuándo se aplica el shell",
        paragraphs: [
          "El cambio se aplica al abrir una sesión nueva. Las terminales que ya están abiertas conservan su shell hasta que las cierres y vuelvas a abrir.",
        ],
      }}
    >
      <div className="searchable-list">
        <input
          type="search"
          placeholder="Buscar shell…"
          aria-label="Buscar shell…"
          disabled={disabled}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <select
          aria-label="Shell para nuevas terminales"
          size={Math.max(2, Math.min(5, matching.length))}
          disabled={disabled}
          value={shellId ?? ""}
          onChange={(event) => onChange(event.target.value === "" ? null : event.target.value)}
        >
          {matching.map((option) => (
            <option key={option.id} value={option.id}>
              {option.label}
            </option>
          ))}
        </select>
        {matching.length === 0 && <p className="settings-hint">No hay shells que coincidan.</p>}
      </div>
      <p className="settings-hint">{hint}</p>
      {detection.status === "failed" && <p className="settings-notice">{detection.error}</p>}
      {detection.status !== "failed" && missingNotice && (
        <p className="settings-notice">La consola guardada no está disponible en este equipo; se usará la predeterminada.</p>
      )}
    </SettingsPanel>
  );
}
