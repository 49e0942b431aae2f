import { DialogFailure, type DialogNotice } from "../shared/dialogFailure";
import { keepTabInside } from "../shared/focusTrap";
import { IconX } from "@tabler/icons-react";
import { useEffect, useRef, type ReactNode } from "react";

export interface DiffModalProps {
  /** "Revisión de cambios locales" or "Commit {short hash}". */
  eyebrow: string;
  path: string;
  /** Further lines of the header (the commit's subject and parent). */
  details?: ReactNode;
  onClose: () => void;
  /** Why the window's last change of the file failed, shown over the diff. */
  failure?: DialogNotice | null;
  children: ReactNode;
}

/** The window over the workspace that hosts one file's diff. */
export function DiffModal({ eyebrow, path, details, onClose, failure = null, children }: DiffModalProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const previous = useRef<Element | null>(null);

  useEffect(() => {
    previous.current = document.activeElement;
    dialog.current?.querySelector<HTMLElement>(".diff-modal-close")?.focus();
    return () => {
      if (previous.current instanceof HTMLElement) previous.current.focus();
    };
  }, []);

  return (
    <div className="diff-modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div
        ref={dialog}
        className="diff-modal"
        role="dialog"
        aria-modal="true"
        aria-label={path}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            onClose();
            return;
          }
          keepTabInside(event, dialog.current);
        }}
      >
        <header className="diff-modal-header">
          <div className="diff-modal-title">
            <span className="diff-modal-eyebrow">{eyebrow}</span>
            <strong title={path}>{path}</strong>
            {details}
          </div>
          <button type="button" className="diff-modal-close" aria-label="Cerrar diferencia" onClick={onClose}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <DialogFailure notice={failure} className="diff-modal-failure" />
        <div className="diff-modal-body">{children}</div>
      </div>
    </div>
  );
}
