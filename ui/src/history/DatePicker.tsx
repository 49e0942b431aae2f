import { IconCalendar, IconChevronLeft, IconChevronRight } from "@tabler/icons-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { usePressOutside } from "../shared/pressOutside";

export interface DatePickerProps {
  id: string;
  label: string;
  /** "YYYY-MM-DD" or "". */
  value: string;
  placeholder?: string;
  onChange: (value: string) => void;
}

const LOCALE = "es-GT";
const WEEKDAYS = ["Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"];

function parseDay(value: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) return null;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return Number.isNaN(date.getTime()) ? null : date;
}

export function dayText(date: Date): string {
  const two = (value: number) => String(value).padStart(2, "0");
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

const sameDay = (left: Date, right: Date) => dayText(left) === dayText(right);

/** Moves by months keeping the day of the month where the target month has it, else its last day. */
export function addMonths(date: Date, months: number): Date {
  const target = new Date(date.getFullYear(), date.getMonth() + months, 1);
  const last = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate();
  return new Date(target.getFullYear(), target.getMonth(), Math.min(date.getDate(), last));
}

const addDays = (date: Date, days: number) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
const mondayIndex = (date: Date) => (date.getDay() + 6) % 7;

/** A date field with a calendar of six weeks starting on Monday. */
export function DatePicker({ id, label, value, placeholder = "Elegir fecha", onChange }: DatePickerProps) {
  const selected = parseDay(value);
  const [open, setOpen] = useState(false);
  const [activeDay, setActiveDay] = useState<Date>(() => selected ?? new Date());
  const trigger = useRef<HTMLButtonElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const grid = useRef<HTMLDivElement>(null);
  const focusDay = useRef(false);

  const formatted = selected
    ? new Intl.DateTimeFormat(LOCALE, { day: "2-digit", month: "short", year: "numeric" }).format(selected)
    : null;

  const openCalendar = () => {
    setActiveDay(selected ?? new Date());
    focusDay.current = true;
    setOpen(true);
  };
  const close = (focusTrigger: boolean) => {
    setOpen(false);
    if (focusTrigger) trigger.current?.focus();
  };

  usePressOutside(box, open, () => setOpen(false));

  useEffect(() => {
    if (open && focusDay.current) {
      focusDay.current = false;
      grid.current?.querySelector<HTMLButtonElement>("[data-active=true]")?.focus();
    }
  }, [open, activeDay]);

  const move = (date: Date) => {
    focusDay.current = true;
    setActiveDay(date);
  };
  const choose = (date: Date) => {
    onChange(dayText(date));
    close(true);
  };

  const onDayKey = (event: KeyboardEvent) => {
    const keys: Record<string, () => Date> = {
      ArrowLeft: () => addDays(activeDay, -1),
      ArrowRight: () => addDays(activeDay, 1),
      ArrowUp: () => addDays(activeDay, -7),
      ArrowDown: () => addDays(activeDay, 7),
      Home: () => addDays(activeDay, -mondayIndex(activeDay)),
      End: () => addDays(activeDay, 6 - mondayIndex(activeDay)),
      PageUp: () => addMonths(activeDay, event.shiftKey ? -12 : -1),
      PageDown: () => addMonths(activeDay, event.shiftKey ? 12 : 1),
    };
    const target = keys[event.key];
    if (target) {
      event.preventDefault();
      move(target());
    }
  };

  const monthStart = new Date(activeDay.getFullYear(), activeDay.getMonth(), 1);
  const gridStart = addDays(monthStart, -mondayIndex(monthStart));
  const days = Array.from({ length: 42 }, (_, index) => addDays(gridStart, index));
  const today = new Date();
  const monthTitle = new Intl.DateTimeFormat(LOCALE, { month: "long", year: "numeric" }).format(monthStart);
  const fullDate = new Intl.DateTimeFormat(LOCALE, { weekday: "long", day: "numeric", month: "long", year: "numeric" });

  return (
    <div className="date-picker" ref={box}>
      <span className="date-picker-label" id={`${id}-label`}>
        {label}
      </span>
      <button
        ref={trigger}
        id={id}
        type="button"
        className="date-picker-trigger"
        aria-label={`${label}: ${formatted ?? "sin fecha"}`}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => (open ? close(false) : openCalendar())}
        onKeyDown={(event) => {
          if (event.key === "ArrowDown" && !open) {
            event.preventDefault();
            openCalendar();
          }
        }}
      >
        <span className={formatted ? undefined : "is-placeholder"}>{formatted ?? placeholder}</span>
        <IconCalendar size={14} aria-hidden="true" />
      </button>
      {open && (
        <div
          className="date-picker-calendar"
          role="dialog"
          aria-label={`Calendario: ${monthTitle}`}
          onKeyDown={(event) => {
            if (event.key === "Escape") {
              event.stopPropagation();
              close(true);
            }
          }}
        >
          <div className="date-picker-heading">
            <button type="button" aria-label="Mes anterior" onClick={() => move(addMonths(new Date(monthStart), -1))}>
              <IconChevronLeft size={14} aria-hidden="true" />
            </button>
            <strong>{monthTitle}</strong>
            <button type="button" aria-label="Mes siguiente" onClick={() => move(addMonths(new Date(monthStart), 1))}>
              <IconChevronRight size={14} aria-hidden="true" />
            </button>
          </div>
          <div className="date-picker-grid" role="grid" ref={grid}>
            <div role="row" className="date-picker-week">
              {WEEKDAYS.map((day) => (
                <span role="columnheader" key={day}>
                  {day}
                </span>
              ))}
            </div>
            {[0, 1, 2, 3, 4, 5].map((week) => (
              <div role="row" className="date-picker-week" key={week}>
                {days.slice(week * 7, week * 7 + 7).map((day) => {
                  const isActive = sameDay(day, activeDay);
                  const classes = [
                    day.getMonth() !== monthStart.getMonth() ? "is-outside" : "",
                    sameDay(day, today) ? "is-today" : "",
                    selected && sameDay(day, selected) ? "is-selected" : "",
                  ].filter(Boolean);
                  return (
                    <button
                      key={dayText(day)}
                      type="button"
                      role="gridcell"
                      className={classes.join(" ") || undefined}
                      aria-label={fullDate.format(day)}
                      aria-selected={selected ? sameDay(day, selected) : false}
                      tabIndex={isActive ? 0 : -1}
                      data-active={isActive}
                      onClick={() => choose(day)}
                      onKeyDown={onDayKey}
                    >
                      {day.getDate()}
                    </button>
                  );
                })}
              </div>
            ))}
          </div>
          <div className="date-picker-footer">
            {selected && (
              <button type="button" onClick={() => onChange("")}>
                Limpiar
              </button>
            )}
            <button type="button" onClick={() => choose(new Date())}>
              Hoy
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
