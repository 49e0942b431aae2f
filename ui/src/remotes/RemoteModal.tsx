// The frame of the remote screens: a modal layer with its title, a help
// button, a close button, Escape and a click on the backdrop.

import { IconInfoCircle, IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { keepTabInside } from "../shared/focusTrap";

export interface RemoteModalProps {
  id: string;
  title: string;
  subtitle?: string;
  helpLabel: string;
  help: ReactNode;
  closeLabel: string;
  /** Closing is refused while true. */
  busy: boolean;
  onClose: () => void;
  /** Escape is offered here first; answering true keeps the modal open. */
  onEscape?: () => boolean;
  children: ReactNode;
  footer?: ReactNode;
}

export function RemoteModal({ id, title, subtitle, helpLabel, help, closeLabel, busy, onClose, onEscape, children, footer }: RemoteModalProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const [helpOpen, setHelpOpen] = useState(false);

  useEffect(() => {
    dialog.current?.querySelector<HTMLElement>("[data-autofocus]")?.focus();
  }, []);

  return (
    <div
      className="remote-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !busy) onClose();
      }}
    >
      <div
        ref={dialog}
        className={`remote-modal ${id}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            if (helpOpen) setHelpOpen(false);
            else if (onEscape?.()) return;
            else if (!busy) onClose();
            return;
          }
          keepTabInside(event, dialog.current);
        }}
      >
        <header className="remote-modal-header">
          <div>
            <h2 id={`${id}-title`}>{title}</h2>
            {subtitle && <p>{subtitle}</p>}
          </div>
          <button type="button" className="icon-button" aria-label={helpLabel} title={helpLabel} aria-expanded={helpOpen} onClick={() => setHelpOpen(!helpOpen)}>
            <IconInfoCircle size={16} aria-hidden="true" />
          </button>
          <button type="button" className="icon-button" aria-label={closeLabel} title={closeLabel} disabled={busy} onClick={onClose}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        {helpOpen && (
          <div className="remote-modal-help" role="note">
            {help}
          </div>
        )}
        <div className="remote-modal-body">{children}</div>
        {footer && <footer className="remote-modal-footer">{footer}</footer>}
      </div>
    </div>
  );
}
