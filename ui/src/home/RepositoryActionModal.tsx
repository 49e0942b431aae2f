import { keepTabInside } from "../shared/focusTrap";
import { IconX } from "@tabler/icons-react";
import { useEffect, useRef, type ReactNode } from "react";

export interface RepositoryActionModalProps {
  mode: "clone" | "create";
  eyebrow: string;
  icon: ReactNode;
  title: string;
  description: string;
  initialFocusId?: string;
  busy: boolean;
  onClose: () => void;
  info?: ReactNode;
  /** The form's buttons, under its scrolling body, so that they are in sight however low the window. */
  footer?: ReactNode;
  children: ReactNode;
}

const FOCUSABLE =
  'button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The modal shell of the clone and create forms. */
export function RepositoryActionModal(props: RepositoryActionModalProps) {
  const { mode, busy, onClose, initialFocusId } = props;
  const dialog = useRef<HTMLDivElement>(null);
  // Once the user has typed in the form, a click beside the dialog never throws it away: only
  // the close button and Escape close it then.
  const typed = useRef(false);

  useEffect(() => {
    const target = initialFocusId ? document.getElementById(initialFocusId) : dialog.current?.querySelector<HTMLElement>(FOCUSABLE);
    target?.focus();
  }, [initialFocusId]);

  return (
    <div
      className="repository-action-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !busy && !typed.current) onClose();
      }}
    >
      <div
        ref={dialog}
        className={`repository-action-modal ${mode}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={`repository-action-${mode}-title`}
        aria-describedby={`repository-action-${mode}-description`}
        onInput={() => {
          typed.current = true;
        }}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            if (!busy) {
              event.stopPropagation();
              onClose();
            }
            return;
          }
          keepTabInside(event, dialog.current, FOCUSABLE);
        }}
      >
        <header className="repository-action-header">
          <span className="repository-action-icon">{props.icon}</span>
          <div>
            <p className="settings-eyebrow">{props.eyebrow}</p>
            <h2 id={`repository-action-${mode}-title`}>{props.title}</h2>
            <p id={`repository-action-${mode}-description`}>{props.description}</p>
          </div>
          {props.info}
          <button type="button" className="icon-button" aria-label="Cerrar" disabled={busy} onClick={onClose}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="repository-action-body" role="region" aria-label={`${props.title}: formulario`} tabIndex={-1}>
          {props.children}
        </div>
        {props.footer && <footer className="repository-action-footer">{props.footer}</footer>}
      </div>
    </div>
  );
}
