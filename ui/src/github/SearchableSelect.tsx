// A choice among labelled options with a search field that narrows them.

import { IconChevronDown } from "@tabler/icons-react";
import { useRef, useState } from "react";
import { usePressOutside } from "../shared/pressOutside";

export interface SelectOption {
  value: string;
  label: string;
}

export interface SearchableSelectProps {
  /** The chooser's accessible name. */
  label: string;
  options: readonly SelectOption[];
  value: string;
  onChange: (value: string) => void;
  searchPlaceholder: string;
  emptyText: string;
  disabled: boolean;
}

export function SearchableSelect({ label, options, value, onChange, searchPlaceholder, emptyText, disabled }: SearchableSelectProps) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const box = useRef<HTMLDivElement>(null);
  usePressOutside(box, open, () => setOpen(false));
  const chosen = options.find((option) => option.value === value) ?? options[0];
  const needle = search.trim().toLowerCase();
  const shown = options.filter((option) => option.label.toLowerCase().includes(needle));
  const choose = (next: string) => {
    onChange(next);
    setSearch("");
    setOpen(false);
  };
  return (
    <div ref={box} className="gh-select">
      <button
        type="button"
        className="gh-select-trigger"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => {
          setSearch("");
          setOpen((shownNow) => !shownNow);
        }}
      >
        <span>{chosen?.label ?? ""}</span>
        <IconChevronDown size={14} aria-hidden="true" />
      </button>
      {open && !disabled && (
        <div className="gh-select-panel" onKeyDown={(event) => event.key === "Escape" && (event.stopPropagation(), setOpen(false))}>
          <input type="search" aria-label={searchPlaceholder} placeholder={searchPlaceholder} value={search} autoFocus onChange={(event) => setSearch(event.target.value)} />
          {shown.length === 0 ? (
            <p className="gh-select-empty">{emptyText}</p>
          ) : (
            <ul role="listbox" aria-label={label}>
              {shown.map((option) => (
                <li
                  key={option.value}
                  role="option"
                  tabIndex={0}
                  aria-selected={option.value === value}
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
      )}
    </div>
  );
}
