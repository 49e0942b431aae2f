// A searchable list of branch names, opened from its trigger button.

import { IconCheck, IconChevronDown } from "@tabler/icons-react";
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { usePressOutside } from "../shared/pressOutside";

export interface BranchPickerProps {
  label: string;
  choices: readonly string[];
  value: string;
  disabled: boolean;
  /** Shown but not choosable (the branch chosen on the other side). */
  disabledChoice?: string;
  /** Marked "Sin publicar". */
  unpublishedChoice?: string;
  onChange: (value: string) => void;
}

/** The choices whose name holds the trimmed search, ignoring letter case. */
export function matchingChoices(choices: readonly string[], search: string): string[] {
  const needle = search.trim().toLowerCase();
  return choices.filter((choice) => choice.toLowerCase().includes(needle));
}

export function BranchPicker({ label, choices, value, disabled, disabledChoice, unpublishedChoice, onChange }: BranchPickerProps) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [active, setActive] = useState<string | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const listId = useId();
  const shown = useMemo(() => matchingChoices(choices, search), [choices, search]);
  const choosable = useMemo(() => shown.filter((choice) => choice !== disabledChoice), [shown, disabledChoice]);
  usePressOutside(box, open, () => setOpen(false));

  useEffect(() => {
    if (!open) return;
    setActive(choosable.includes(value) ? value : choosable[0] ?? null);
  }, [open, choosable, value]);

  const openList = () => {
    setSearch("");
    setOpen(true);
  };
  const close = () => {
    setOpen(false);
    trigger.current?.focus();
  };
  const choose = (choice: string) => {
    if (choice === disabledChoice) return;
    onChange(choice);
    setSearch("");
    close();
  };
  const move = (step: 1 | -1) => {
    if (choosable.length === 0) return;
    const at = active === null ? -1 : choosable.indexOf(active);
    const next = at === -1 ? (step === 1 ? 0 : choosable.length - 1) : (at + step + choosable.length) % choosable.length;
    setActive(choosable[next]);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (!open) return;
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close();
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      move(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (active !== null) choose(active);
    }
  };

  return (
    <div ref={box} className="branch-picker" onKeyDown={onKeyDown}>
      <button
        ref={trigger}
        type="button"
        className="branch-picker-trigger"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => (open ? setOpen(false) : openList())}
        onKeyDown={(event) => {
          if (!open && (event.key === "ArrowDown" || event.key === "Enter" || event.key === " ")) {
            event.preventDefault();
            event.stopPropagation();
            openList();
          }
        }}
      >
        <span>{value || "Seleccionar rama…"}</span>
        <IconChevronDown size={14} aria-hidden="true" />
      </button>
      {open && !disabled && (
        <div className="branch-picker-panel">
          <input
            type="search"
            aria-label={`Buscar ${label.toLowerCase()}`}
            placeholder="Buscar rama…"
            value={search}
            autoFocus
            onChange={(event) => setSearch(event.target.value)}
          />
          {shown.length === 0 ? (
            <p className="branch-picker-empty">No hay ramas que coincidan.</p>
          ) : (
            <ul id={listId} role="listbox" aria-label={label}>
              {shown.map((choice) => (
                <li
                  key={choice}
                  role="option"
                  aria-selected={choice === value}
                  aria-disabled={choice === disabledChoice}
                  className={choice === active ? "is-active" : undefined}
                  onMouseEnter={() => choice !== disabledChoice && setActive(choice)}
                  onClick={() => choose(choice)}
                >
                  <span className="branch-picker-name">{choice}</span>
                  {choice === unpublishedChoice && <span className="branch-picker-badge">Sin publicar</span>}
                  {choice === value && <IconCheck size={14} aria-hidden="true" />}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
