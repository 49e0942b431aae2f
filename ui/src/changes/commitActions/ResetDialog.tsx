import { IconX } from "@tabler/icons-react";
import { useState } from "react";
import { DialogFailure, type DialogNotice } from "../../shared/dialogFailure";
import type { HistoryEntry } from "../../shared/repository";

export type ResetMode = "soft" | "mixed" | "hard";

const RESET_MODES: readonly { mode: ResetMode; label: string; description: string; consequence: string }[] = [
  {
    mode: "soft",
    label: "Soft",
    description: "Mueve HEAD, pero conserva los cambios preparados.",
    consequence: "Los commits posteriores quedan preparados para crear un nuevo commit.",
  },
  {
    mode: "mixed",
    label: "Mixed",
    description: "Mueve HEAD y conserva los cambios fuera del stage.",
    consequence: "Los archivos siguen en tu carpeta, pero tendrás que prepararlos otra vez.",
  },
  {
    mode: "hard",
    label: "Hard",
    description: "Mueve HEAD y descarta los cambios locales.",
    consequence: "Es destructivo: cualquier cambio local no guardado se perderá.",
  },
];

export interface ResetDialogProps {
  target: HistoryEntry;
  branch: string;
  running: boolean;
  /** Why the last reset failed, shown above the buttons. */
  failure?: DialogNotice | null;
  onApply: (mode: ResetMode) => void;
  onClose: () => void;
}

/** Chooses how to move the current branch to a commit. */
export function ResetDialog({ target, branch, running, failure = null, onApply, onClose }: ResetDialogProps) {
  const [mode, setMode] = useState<ResetMode>("mixed");
  const [understood, setUnderstood] = useState(false);
  const chosen = RESET_MODES.find((candidate) => candidate.mode === mode)!;
  const close = () => {
    if (!running) onClose();
  };

  return (
    <div className="conflict-backdrop" onMouseDown={(event) => event.target === event.currentTarget && close()}>
      <div className="reset-dialog" role="dialog" aria-modal="true" aria-labelledby="reset-dialog-title">
        <header className="conflict-header">
          <div>
            <p className="settings-eyebrow">Reescribir historial</p>
            <h2 id="reset-dialog-title">Resetear rama hasta aquí</h2>
            <p>{`Elige cómo mover ${branch} hasta este commit.`}</p>
          </div>
          <button type="button" className="icon-button" aria-label="Cerrar" disabled={running} onClick={close}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <p className="reset-target">
          <strong>{target.subject || "Sin mensaje"}</strong>
          <code>{target.hash.slice(0, 12)}</code>
          <span> Destino</span>
        </p>
        <div className="reset-modes" role="radiogroup" aria-label="Modo de reset">
          {RESET_MODES.map((candidate) => (
            <label key={candidate.mode} className={`settings-choice${mode === candidate.mode ? " is-selected" : ""}`}>
              <input
                type="radio"
                name="reset-mode"
                checked={mode === candidate.mode}
                disabled={running}
                onChange={() => {
                  setMode(candidate.mode);
                  setUnderstood(false);
                }}
              />
              <span className="settings-choice-text">
                <strong>{candidate.label}</strong>
                <span>{candidate.description}</span>
              </span>
            </label>
          ))}
        </div>
        <p className={`reset-consequence is-${mode}`}>
          <strong>{mode === "hard" ? "Cuidado" : "Qué ocurrirá"}</strong> {chosen.consequence}
        </p>
        {mode === "hard" && (
          <label className="reset-understood">
            <input type="checkbox" checked={understood} disabled={running} onChange={(event) => setUnderstood(event.target.checked)} />
            Entiendo que el reset hard puede eliminar cambios locales.
          </label>
        )}
        <DialogFailure notice={failure} />
        <footer className="identity-form-actions">
          <button type="button" disabled={running} onClick={close}>
            Cancelar
          </button>
          <button
            type="button"
            className="button-primary"
            disabled={running || (mode === "hard" && !understood)}
            onClick={() => onApply(mode)}
          >
            {running ? "Aplicando…" : `Reset ${mode}`}
          </button>
        </footer>
      </div>
    </div>
  );
}
