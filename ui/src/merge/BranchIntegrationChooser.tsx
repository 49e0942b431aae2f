import { IconGitMerge, IconTransfer, IconX } from "@tabler/icons-react";
import { useEffect, useRef } from "react";
import { keepTabInside } from "../shared/focusTrap";

export interface BranchIntegrationChooserProps {
  /** The dragged branch. */
  sourceBranch: string;
  /** The branch it was dropped on. */
  targetBranch: string;
  /** A merge or rebase action runs: nothing can be chosen or closed. */
  isBusy: boolean;
  onChooseMerge: () => void;
  onChooseRebase: () => void;
  onClose: () => void;
}

/** Asks whether a branch dropped on another is merged into it or rebased onto it. */
export function BranchIntegrationChooser({ sourceBranch, targetBranch, isBusy, onChooseMerge, onChooseRebase, onClose }: BranchIntegrationChooserProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const close = () => {
    if (!isBusy) onClose();
  };
  useEffect(() => {
    dialog.current?.querySelector<HTMLElement>(".integration-option:not(:disabled)")?.focus();
  }, []);

  return (
    <div className="merge-modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && close()}>
      <div
        ref={dialog}
        className="merge-modal integration-chooser"
        role="dialog"
        aria-modal="true"
        aria-labelledby="integration-chooser-title"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            close();
          }
          keepTabInside(event, dialog.current);
        }}
      >
        <header className="merge-modal-head">
          <div>
            <span className="merge-modal-kicker">Integrar ramas</span>
            <h2 id="integration-chooser-title">¿Qué quieres hacer?</h2>
            <p>Has arrastrado una rama sobre otra. Elige cómo quieres integrar sus cambios.</p>
          </div>
          <button type="button" className="icon-button" aria-label="Cerrar selección de integración" title="Cerrar selección de integración" disabled={isBusy} onClick={close}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="merge-modal-body">
          <p className="merge-route">
            <code>{sourceBranch}</code> <span className="merge-route-arrow">→</span> <code>{targetBranch}</code>
          </p>
          <button type="button" className="integration-option" disabled={isBusy} onClick={onChooseMerge}>
            <IconGitMerge size={18} aria-hidden="true" />
            <span>
              <strong>Hacer Merge</strong>
              <small>Integra los commits de {sourceBranch} en {targetBranch} y conserva la historia de integración.</small>
            </span>
          </button>
          <button type="button" className="integration-option" disabled={isBusy} onClick={onChooseRebase}>
            <IconTransfer size={18} aria-hidden="true" />
            <span>
              <strong>Hacer Rebase</strong>
              <small>Reaplica los commits de {sourceBranch} sobre {targetBranch} y mantiene una historia lineal.</small>
            </span>
          </button>
          <footer className="merge-modal-actions integration-footer">
            <p className="merge-modal-note">En el siguiente paso podrás revisar el preview antes de modificar Git.</p>
            <button type="button" disabled={isBusy} onClick={close}>
              Cancelar
            </button>
          </footer>
        </div>
      </div>
    </div>
  );
}
