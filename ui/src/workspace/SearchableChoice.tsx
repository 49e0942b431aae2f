// A choice among a few labelled options, with a search field to narrow them.

import { useId, useState } from "react";
import type { TemplateOption } from "./templateOptions";

export interface SearchableChoiceProps {
  label: string;
  options: readonly TemplateOption[];
  value: string;
  onChange(value: string): void;
  searchPlaceholder: string;
  emptyText: string;
  note: string;
  disabled?: boolean;
}

export function SearchableChoice({
  label,
  options,
  value,
  onChange,
  searchPlaceholder,
  emptyText,
  note,
  disabled = false,
}: SearchableChoiceProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const id = useId();
  const selected = options.find((option) => option.value === value) ?? options[0];
  const needle = query.trim().toLowerCase();
  const shown = options.filter(
    (option) => needle === "" || option.label.toLowerCase().includes(needle) || option.value.includes(needle),
  );

  const choose = (next: string) => {
    onChange(next);
    setOpen(false);
    setQuery("");
  };

  return (
    <div className="workspace-choice">
      <span className="workspace-field-label" id={`${id}-label`}>
        {label}
      </span>
      <button
        type="button"
        className="workspace-choice-button"
        aria-labelledby={`${id}-label ${id}-value`}
        aria-haspopup="listbox"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
      >
        <span id={`${id}-value`}>{selected?.label}</span>
      </button>
      {open && !disabled ? (
        <div className="workspace-choice-panel">
          <input
            type="search"
            aria-label={searchPlaceholder}
            placeholder={searchPlaceholder}
            value={query}
            autoFocus
            onChange={(event) => setQuery(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Escape") setOpen(false);
            }}
          />
          {shown.length === 0 ? (
            <p className="workspace-choice-empty">{emptyText}</p>
          ) : (
            <ul role="listbox" aria-label={label}>
              {shown.map((option) => (
                <li
                  key={option.value}
                  role="option"
                  aria-selected={option.value === value}
                  tabIndex={0}
                  onClick={() => choose(option.value)}
                  onKeyDown={(event) => {
                    if (event.key === "Enter" || event.key === " ") {
                      event.preventDefault();
                      choose(option.value);
                    }
                  }}
                >
                  {option.label}
                </li>
              ))}
            </ul>
          )}
        </div>
      ) : null}
      <p className="workspace-field-note">{note}</p>
    </div>
  );
}
