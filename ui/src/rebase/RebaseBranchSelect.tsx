import { IconChevronDown } from "@tabler/icons-react";
import { useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useAnchoredPopover, useHighlightInSight } from "../shared/anchoredPopover";
import { usePressOutside } from "../shared/pressOutside";

export interface RebaseBranchSelectProps {
  label: string;
  value: string;
  names: readonly string[];
  placeholder: string;
  /** A name shown marked "seleccionada arriba" that cannot be picked. */
  excluded?: string;
  disabled?: boolean;
  onChange: (name: string) => void;
}

/** A branch picker with a search field and keyboard navigation. */
export function RebaseBranchSelect({ label, value, names, placeholder, excluded, disabled = false, onChange }: RebaseBranchSelectProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const popup = useRef<HTMLDivElement>(null);
  const listId = useId();

  const shown = useMemo(() => {
    const needle = query.trim().toLowerCase();
    return needle === "" ? [...names] : names.filter((name) => name.toLowerCase().includes(needle));
  }, [names, query]);
  // The list is placed in the window beside the button, so that the dialog's scrolling body does not cut it.
  const placement = useAnchoredPopover(button, popup, open, shown.length);
  useHighlightInSight(popup, open, highlight);

  const close = (focusButton: boolean) => {
    setOpen(false);
    setQuery("");
    if (focusButton) button.current?.focus();
  };
  usePressOutside(box, open, () => close(false));

  const openList = () => {
    if (disabled) return;
    const at = names.indexOf(value);
    setHighlight(at >= 0 ? at : 0);
    setQuery("");
    setOpen(true);
  };

  const pick = (name: string | undefined) => {
    if (name === undefined || name === excluded) return;
    onChange(name);
    close(true);
  };

  const onButtonKey = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === "ArrowDown" || event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      openList();
    }
  };

  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown") {
      event.preventDefault();
      setHighlight((at) => Math.min(at + 1, Math.max(shown.length - 1, 0)));
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      setHighlight((at) => Math.max(at - 1, 0));
    } else if (event.key === "Enter") {
      event.preventDefault();
      pick(shown[highlight]);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close(true);
    }
  };

  return (
    <div className="rebase-select" ref={box}>
      <button
        ref={button}
        type="button"
        className="rebase-select-button"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => (open ? close(false) : openList())}
        onKeyDown={onButtonKey}
      >
        <span className={value === "" ? "rebase-select-placeholder" : undefined}>{value === "" ? placeholder : value}</span>
        <IconChevronDown size={14} aria-hidden="true" />
      </button>
      {open && (
        <div ref={popup} className="rebase-select-popup" style={placement}>
          <input
            autoFocus
            type="search"
            placeholder="Buscar rama…"
            aria-label="Buscar rama"
            aria-controls={listId}
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setHighlight(0);
            }}
            onKeyDown={onSearchKey}
          />
          {shown.length === 0 ? (
            <p className="rebase-select-empty">No hay ramas que coincidan.</p>
          ) : (
            <ul id={listId} role="listbox" aria-label={label} data-popover-scroller>
              {shown.map((name, index) => {
                const blocked = name === excluded;
                return (
                  <li
                    key={name}
                    role="option"
                    aria-selected={name === value}
                    aria-disabled={blocked || undefined}
                    className={[index === highlight ? "is-highlighted" : "", blocked ? "is-excluded" : ""].join(" ").trim() || undefined}
                    onMouseEnter={() => setHighlight(index)}
                    onMouseDown={(event) => event.preventDefault()}
                    onClick={() => pick(name)}
                  >
                    <span>{name}</span>
                    {blocked && <small>seleccionada arriba</small>}
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
