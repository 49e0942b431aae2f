// A choice among named options behind a button, with a search field that
// narrows the options.

import { useId, useState } from "react";

export interface ChoiceOption {
  value: string;
  label: string;
}

export interface SearchChoiceProps {
  /** The button's accessible name. */
  label: string;
  /** What the button shows. */
  buttonText: string;
  options: readonly ChoiceOption[];
  onChoose: (value: string) => void;
  searchPlaceholder: string;
  emptyText: string;
  disabled?: boolean;
}

export function SearchChoice({ label, buttonText, options, onChoose, searchPlaceholder, emptyText, disabled = false }: SearchChoiceProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const id = useId();
  const needle = query.trim().toLowerCase();
  const shown = options.filter((option) => needle === "" || option.label.toLowerCase().includes(needle));
  const close = () => {
    setOpen(false);
    setQuery("");
  };

  return (
    <div
      className="worktree-choice"
      onKeyDown={(event) => {
        if (event.key === "Escape" && open) {
          event.stopPropagation();
          close();
        }
      }}
    >
      <button type="button" className="worktree-choice-button" aria-label={label} aria-haspopup="listbox" aria-expanded={open} disabled={disabled} onClick={() => (open ? close() : setOpen(true))}>
        {buttonText}
      </button>
      {open && !disabled && (
        <div className="worktree-choice-panel">
          <input type="text" autoFocus aria-label={searchPlaceholder} placeholder={searchPlaceholder} value={query} onChange={(event) => setQuery(event.target.value)} />
          <ul role="listbox" id={`${id}-options`} aria-label={label}>
            {shown.length === 0 ? (
              <li className="worktree-choice-empty">{emptyText}</li>
            ) : (
              shown.map((option) => (
                <li key={option.value} role="option" aria-selected={false}>
                  <button
                    type="button"
                    onClick={() => {
                      close();
                      onChoose(option.value);
                    }}
                  >
                    {option.label}
                  </button>
                </li>
              ))
            )}
          </ul>
        </div>
      )}
    </div>
  );
}
