import { IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState } from "react";
import { keepTabInside } from "../shared/focusTrap";
import type { GitBranch, GitRemote } from "../shared/repository";
import { preselectedRemote } from "./publish";

export interface PublishBranchDialogProps {
  branch: GitBranch;
  remotes: readonly GitRemote[];
  /** A synchronisation or a remote-branch operation runs: "Continuar" waits. */
  busy: boolean;
  onClose: () => void;
  onContinue: (branch: GitBranch, remote: string) => void;
}

/** Chooses the remote a branch without upstream is published to. */
export function PublishBranchDialog({ branch, remotes, busy, onClose, onContinue }: PublishBranchDialogProps) {
  const [remote, setRemote] = useState(() => preselectedRemote(remotes));
  const dialog = useRef<HTMLDivElement>(null);
  const returnFocus = useRef<Element | null>(null);
  const known = remotes.some((candidate) => candidate.name === remote);

  useEffect(() => {
    returnFocus.current = document.activeElement;
    dialog.current?.querySelector<HTMLElement>("select")?.focus();
    return () => {
      const element = returnFocus.current;
      if (element instanceof HTMLElement && element.isConnected) element.focus();
    };
  }, []);

  const proceed = () => {
    if (!known || busy) return;
    onClose();
    onContinue(branch, remote);
  };

  return (
    <div
      className="confirm-backdrop publish-dialog-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={dialog}
        className="confirm-dialog publish-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="publish-dialog-title"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            onClose();
            return;
          }
          keepTabInside(event, dialog.current);
        }}
      >
        <header className="confirm-header">
          <div>
            <p className="settings-eyebrow">PUBLICAR RAMA</p>
            <h2 id="publish-dialog-title">Elige el remoto de destino</h2>
          </div>
          <button type="button" className="icon-button" aria-label="Cerrar selección de remoto" onClick={onClose}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="confirm-body publish-dialog-body">
          <p className="publish-dialog-branch">
            <strong>{branch.name}</strong>
            <span>Se enviarán sus commits y se configurará el seguimiento remoto.</span>
          </p>
          <label className="publish-dialog-field">
            <span>Remoto</span>
            <select aria-label="Remoto de destino" value={remote} onChange={(event) => setRemote(event.target.value)}>
              {remotes.map((candidate) => (
                <option key={candidate.name} value={candidate.name}>
                  {candidate.name}
                </option>
              ))}
            </select>
          </label>
          <p className="publish-dialog-note">Tarnwick pedirá confirmación antes de enviar los cambios.</p>
        </div>
        <footer className="confirm-footer">
          <button type="button" onClick={onClose}>
            Cancelar
          </button>
          <button type="button" className="confirm-accept is-warning" disabled={!known || busy} onClick={proceed}>
            Continuar
          </button>
        </footer>
      </div>
    </div>
  );
}
