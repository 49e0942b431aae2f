import { useEffect, useRef, useState } from "react";
import { usePressOutside } from "../shared/pressOutside";

export interface AuthorComboboxProps {
  id: string;
  label: string;
  options: readonly string[];
  value: string;
  placeholder?: string;
  onChange: (value: string) => void;
}

const LIMIT = 8;

/** A text field whose value is the filter, with up to eight matching authors offered below it. */
export function AuthorCombobox({ id, label, options, value, placeholder, onChange }: AuthorComboboxProps) {
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const box = useRef<HTMLDivElement>(null);
  const typed = value.toLocaleLowerCase();
  const matches = (typed === "" ? options : options.filter((option) => option.toLocaleLowerCase().includes(typed))).slice(0, LIMIT);

  usePressOutside(box, open, () => setOpen(false));

  useEffect(() => {
    if (active >= 0) document.getElementById(`${id}-option-${active}`)?.scrollIntoView?.({ block: "nearest" });
  }, [active, id]);

  const choose = (option: string) => {
    onChange(option);
    setOpen(false);
    setActive(-1);
  };

  return (
    <div className="author-combobox" ref={box}>
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        type="text"
        role="combobox"
        autoComplete="off"
        spellCheck={false}
        aria-expanded={open && matches.length > 0}
        aria-controls={`${id}-list`}
        aria-activedescendant={open && active >= 0 ? `${id}-option-${active}` : undefined}
        placeholder={placeholder}
        value={value}
        onFocus={() => setOpen(true)}
        onBlur={() => setOpen(false)}
        onChange={(event) => {
          onChange(event.target.value);
          setOpen(true);
          setActive(-1);
        }}
        onKeyDown={(event) => {
          if (event.key === "ArrowDown" || event.key === "ArrowUp") {
            event.preventDefault();
            setOpen(true);
            if (matches.length === 0) return;
            const step = event.key === "ArrowDown" ? 1 : -1;
            setActive((current) => (current < 0 ? (step > 0 ? 0 : matches.length - 1) : (current + step + matches.length) % matches.length));
          } else if (event.key === "Enter" && open && active >= 0 && matches[active] !== undefined) {
            event.preventDefault();
            choose(matches[active]);
          } else if (event.key === "Escape" && open) {
            event.stopPropagation();
            setOpen(false);
          }
        }}
      />
      {open && matches.length > 0 && (
        <ul id={`${id}-list`} role="listbox" className="author-combobox-list">
          {matches.map((option, index) => (
            <li
              key={option}
              id={`${id}-option-${index}`}
              role="option"
              aria-selected={index === active}
              className={index === active ? "is-active" : undefined}
              onPointerDown={(event) => {
                event.preventDefault();
                choose(option);
              }}
            >
              {option}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
