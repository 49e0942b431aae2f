import { IconInfoCircle } from "@tabler/icons-react";
import { useId, useState, type ReactNode } from "react";

export interface SettingsInfo {
  title: string;
  paragraphs: readonly string[];
}

/** The "Info" disclosure of a settings panel. */
export function SettingsInfoPopover({ info }: { info: SettingsInfo }) {
  const [open, setOpen] = useState(false);
  const id = useId();
  return (
    <div className="settings-info">
      <button
        type="button"
        className="settings-info-trigger"
        title="Información"
        aria-expanded={open}
        aria-controls={id}
        onClick={() => setOpen((value) => !value)}
        onKeyDown={(event) => {
          if (event.key === "Escape" && open) {
            event.stopPropagation();
            setOpen(false);
          }
        }}
      >
        <IconInfoCircle size={14} aria-hidden="true" />
        Info
      </button>
      {open && (
        <div className="settings-info-content" id={id} role="note">
          <strong>{info.title}</strong>
          {info.paragraphs.map((paragraph) => (
            <p key={paragraph}>{paragraph}</p>
          ))}
        </div>
      )}
    </div>
  );
}

export interface SettingsPanelProps {
  eyebrow: string;
  heading: string;
  value: string;
  info: SettingsInfo;
  description?: string;
  className?: string;
  children: ReactNode;
}

/** One card of the settings page: eyebrow, heading, current value and controls. */
export function SettingsPanel({ eyebrow, heading, value, info, description, className, children }: SettingsPanelProps) {
  const headingId = useId();
  return (
    <section className={`settings-panel ${className ?? ""}`.trim()} aria-labelledby={headingId}>
      <header className="settings-panel-header">
        <div>
          <p className="settings-eyebrow">{eyebrow}</p>
          <h2 id={headingId}>{heading}</h2>
        </div>
        <div className="settings-panel-aside">
          <span className="settings-panel-value">{value}</span>
          <SettingsInfoPopover info={info} />
        </div>
      </header>
      {description && <p className="settings-panel-description">{description}</p>}
      {children}
    </section>
  );
}

export interface ChoiceCardProps {
  type: "radio" | "checkbox";
  name?: string;
  title: string;
  text: string;
  checked: boolean;
  ariaLabel?: string;
  onChange: (checked: boolean) => void;
  children?: ReactNode;
}

/**
 * What a click on a controlled radio or check box chooses, read from what it shows rather than
 * from the input: work React flushes as it starts to handle a click (a redraw the page had
 * pending, frequent right after start) puts the input back to what it shows before the click
 * reaches it, so its change event never comes and the click would be lost.
 */
export function clickedChoice(type: "radio" | "checkbox", shown: boolean): boolean {
  return type === "radio" ? true : !shown;
}

/** A radio or check card: a label wrapping its input, a title and one line. */
export function ChoiceCard({ type, name, title, text, checked, ariaLabel, onChange, children }: ChoiceCardProps) {
  return (
    <label className={`settings-choice${checked ? " is-selected" : ""}`}>
      <input
        type={type}
        name={name}
        checked={checked}
        aria-label={ariaLabel}
        onClick={() => onChange(clickedChoice(type, checked))}
        onChange={(event) => onChange(event.target.checked)}
      />
      {children}
      <span className="settings-choice-text">
        <strong>{title}</strong>
        <span>{text}</span>
      </span>
    </label>
  );
}
