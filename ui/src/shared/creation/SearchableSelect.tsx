// A single choice among labelled options, opened from a trigger button, with a search field
// that narrows the options by their labels. Arrow keys move the active option (wrapping),
// Enter chooses it, Escape closes and gives the focus back to the trigger; a press outside or
// the focus leaving the control closes it.

import { useId, useRef, useState, type KeyboardEvent } from "react";
import { usePressOutside } from "../pressOutside";
import "./creation.css";

export interface SelectOption {
  value: string;
  label: string;
}

export interface SearchableSelectProps {
  /** Id of the trigger button, for labels that point at it. */
  id: string;
  /** Accessible name of the trigger and of the list. */
  label: string;
  searchPlaceholder: string;
  emptyMessage: string;
  /** Shown on the trigger while the value matches no option. */
  placeholder?: string;
  options: readonly SelectOption[];
  value: string;
  disabled?: boolean;
  onChange(value: string): void;
}

/** The options whose label holds the trimmed search text, ignoring letter case. */
export function filterOptions(options: readonly SelectOption[], search: string): SelectOption[] {
  const needle = search.trim().toLocaleLowerCase();
  return options.filter((option) => needle === "" || option.label.toLocaleLowerCase().includes(needle));
}

export function SearchableSelect({
  id,
  label,
  searchPlaceholder,
  emptyMessage,
  placeholder = "Selecciona una opción",
  options,
  value,
  disabled = false,
  onChange,
}: SearchableSelectProps) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [activeIndex, setActiveIndex] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const listId = useId();
  const shown = filterOptions(options, search);
  const chosen = options.find((option) => option.value === value);
  const expanded = open && !disabled;

  const close = (refocus: boolean) => {
    setOpen(false);
    setSearch("");
    if (refocus) trigger.current?.focus();
  };
  usePressOutside(box, expanded, () => close(false));

  const openList = () => {
    const index = options.findIndex((option) => option.value === value);
    setActiveIndex(Math.max(0, index));
    setOpen(true);
  };
  const choose = (option: SelectOption) => {
    onChange(option.value);
    close(true);
  };

  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (shown.length === 0) return;
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActiveIndex((index) => (Math.min(index, shown.length - 1) + step + shown.length) % shown.length);
    } else if (event.key === "Enter") {
      event.preventDefault();
      const option = shown[Math.min(activeIndex, shown.length - 1)];
      if (option) choose(option);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close(true);
    }
  };

  return (
    <div
      ref={box}
      className="searchable-select"
      onBlur={(event) => {
        if (expanded && !box.current?.contains(event.relatedTarget as Node | null)) close(false);
      }}
    >
      <button
        ref={trigger}
        id={id}
        type="button"
        className="searchable-select-trigger"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={expanded}
        disabled={disabled}
        onClick={() => (expanded ? close(false) : openList())}
      >
        <span className={chosen ? undefined : "searchable-select-placeholder"}>{chosen ? chosen.label : placeholder}</span>
      </button>
      {expanded ? (
        <div className="searchable-select-panel">
          <input
            type="search"
            aria-label={searchPlaceholder}
            placeholder={searchPlaceholder}
            value={search}
            autoFocus
            aria-controls={listId}
            onChange={(event) => {
              setSearch(event.target.value);
              setActiveIndex(0);
            }}
            onKeyDown={onSearchKey}
          />
          {shown.length === 0 ? (
            <p className="searchable-select-empty">{emptyMessage}</p>
          ) : (
            <ul id={listId} role="listbox" aria-label={label}>
              {shown.map((option, index) => (
                <li
                  key={option.value}
                  role="option"
                  aria-selected={option.value === value}
                  className={index === Math.min(activeIndex, shown.length - 1) ? "is-active" : undefined}
                  tabIndex={-1}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => choose(option)}
                >
                  {option.label}
                </li>
              ))}
            </ul>
          )}
        </div>
      ) : null}
    </div>
  );
}
