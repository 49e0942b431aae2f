import { IconChevronDown } from "@tabler/icons-react";
import { useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useAnchoredPopover, useHighlightInSight } from "../shared/anchoredPopover";
import { usePressOutside } from "../shared/pressOutside";

export interface MergeBranchSelectProps {
  label: string;
  value: string;
  branches: readonly string[];
  /** The other side's choice: listed, but not choosable. */
  excluded: string;
  disabled: boolean;
  onChange: (name: string) => void;
}

/** A branch picker with a search field; arrows move through the choosable names. */
export function MergeBranchSelect({ label, value, branches, excluded, disabled, onChange }: MergeBranchSelectProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState<string | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  const listId = useId();

  const shown = useMemo(() => {
    const needle = query.trim().toLowerCase();
    return branches.filter((name) => name.toLowerCase().includes(needle));
  }, [branches, query]);
  const choosable = useMemo(() => shown.filter((name) => name !== excluded), [shown, excluded]);
  // The list is placed in the window beside the button, so that the dialog's scrolling body does not cut it.
  const placement = useAnchoredPopover(button, popover, open, shown.length);
  useHighlightInSight(popover, open, highlight);

  const closeList = (refocus: boolean) => {
    setOpen(false);
    setQuery("");
    if (refocus) button.current?.focus();
  };
  usePressOutside(box, open, () => closeList(false));

  const openList = () => {
    if (disabled) return;
    const choices = branches.filter((name) => name !== excluded);
    setHighlight(choices.includes(value) ? value : (choices[0] ?? null));
    setQuery("");
    setOpen(true);
  };

  const pick = (name: string) => {
    if (name === excluded) return;
    onChange(name);
    closeList(true);
  };

  const move = (step: number) => {
    if (choosable.length === 0) return;
    const at = highlight === null ? -1 : choosable.indexOf(highlight);
    const next = at < 0 ? (step > 0 ? 0 : choosable.length - 1) : (at + step + choosable.length) % choosable.length;
    setHighlight(choosable[next]);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      move(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (highlight !== null && choosable.includes(highlight)) pick(highlight);
    } else if (event.key === "Escape") {
      // The dialog must not close with the list.
      event.stopPropagation();
      event.nativeEvent.stopImmediatePropagation();
      closeList(true);
    }
  };

  return (
    <div className="merge-select" ref={box} data-open={open ? "true" : undefined}>
      <span className="merge-select-label">{label}</span>
      <button
        ref={button}
        type="button"
        className="merge-select-button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={`${label}: ${value || "Seleccionar rama…"}`}
        disabled={disabled}
        onClick={() => (open ? closeList(false) : openList())}
      >
        <span className={value ? "merge-select-value" : "merge-select-placeholder"}>{value || "Seleccionar rama…"}</span>
        <IconChevronDown size={14} aria-hidden="true" />
      </button>
      {open && (
        <div ref={popover} className="merge-select-popover" style={placement} onKeyDown={onKeyDown}>
          <input
            autoFocus
            type="search"
            placeholder="Buscar rama…"
            aria-label="Buscar rama…"
            aria-controls={listId}
            value={query}
            spellCheck={false}
            autoComplete="off"
            onChange={(event) => {
              setQuery(event.target.value);
              const needle = event.target.value.trim().toLowerCase();
              const first = branches.find((name) => name !== excluded && name.toLowerCase().includes(needle));
              setHighlight((previous) => (previous !== null && previous.toLowerCase().includes(needle) ? previous : (first ?? null)));
            }}
          />
          {shown.length === 0 ? (
            <p className="merge-select-empty">No hay ramas que coincidan.</p>
          ) : (
            <ul id={listId} role="listbox" aria-label={label} data-popover-scroller>
              {shown.map((name) => (
                <li
                  key={name}
                  role="option"
                  aria-selected={name === value}
                  aria-disabled={name === excluded}
                  className={[name === highlight ? "is-highlighted" : "", name === excluded ? "is-excluded" : ""].filter(Boolean).join(" ") || undefined}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => pick(name)}
                >
                  {name}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
