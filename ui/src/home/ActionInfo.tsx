// The information pop-up beside the title of the clone and create forms: a
// button that shows a short note and hides it on a second press, a press
// elsewhere or Escape (which leaves the form open).

import { IconInfoCircle } from "@tabler/icons-react";
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { usePressOutside } from "../shared/pressOutside";
import "./actionInfo.css";

export interface ActionInfoProps {
  /** The button's accessible label and the pop-up's name. */
  label: string;
  children: ReactNode;
}

export function ActionInfo({ label, children }: ActionInfoProps) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const popupId = useId();
  usePressOutside(box, open, () => setOpen(false));
  // While the note is shown, Escape hides it wherever the focus is (the form's name field
  // included) and goes no further, so the form stays open.
  useEffect(() => {
    if (!open) return;
    const hide = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
    };
    window.addEventListener("keydown", hide, true);
    return () => window.removeEventListener("keydown", hide, true);
  }, [open]);
  return (
    <div ref={box} className="action-info">
      <button
        type="button"
        className="icon-button action-info-button"
        aria-label={label}
        title={label}
        aria-expanded={open}
        aria-controls={open ? popupId : undefined}
        onClick={() => setOpen((shown) => !shown)}
      >
        <IconInfoCircle size={16} aria-hidden="true" />
      </button>
      {open && (
        <div id={popupId} className="action-info-popup" role="note" aria-label={label}>
          {children}
        </div>
      )}
    </div>
  );
}
