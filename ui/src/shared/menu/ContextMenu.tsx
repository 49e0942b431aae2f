import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { zoomFactor } from "../zoom";
import { quietTitlesOutside } from "./quietTitles";

export interface ContextMenuItem {
  label: string;
  icon?: ReactNode;
  disabled?: boolean;
  /** Shown as the item's tooltip, e.g. why it is disabled. */
  hint?: string;
  danger?: boolean;
  separatorBefore?: boolean;
  action?: () => void;
}

export interface ContextMenuProps {
  label: string;
  subtitle?: string;
  x: number;
  y: number;
  items: readonly ContextMenuItem[];
  onClose: () => void;
  /** Also close on any click elsewhere and when the window is resized. */
  closeOnOutsideClick?: boolean;
}

const MARGIN = 8;

/** Keeps a box of the given size inside the window with a margin. */
export function placeInside(x: number, y: number, width: number, height: number, viewWidth: number, viewHeight: number) {
  return {
    left: Math.max(MARGIN, Math.min(x, viewWidth - width - MARGIN)),
    top: Math.max(MARGIN, Math.min(y, viewHeight - height - MARGIN)),
  };
}

const OPENERS = "button, a[href], input, select, textarea, [tabindex]";

function menuOpener(x: number, y: number): HTMLElement | null {
  const pointed = document.elementFromPoint?.(x, y)?.closest<HTMLElement>(OPENERS);
  if (pointed) return pointed;
  const focused = document.activeElement;
  return focused instanceof HTMLElement && focused !== document.body ? focused : null;
}

/** The one menu component of the interface: the tab menu and every other menu. */
export function ContextMenu({ label, subtitle, x, y, items, onClose, closeOnOutsideClick }: ContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  // Left, top and the tallest the menu may be, in the shell's pixels: a long menu in a short or
  // zoomed window scrolls instead of running past the window's bottom.
  const [position, setPosition] = useState({ left: x, top: y, maxHeight: undefined as number | undefined });
  const enabled = items.map((item, index) => (item.disabled ? -1 : index)).filter((index) => index >= 0);
  // What opened the menu (the control under the pointer, else what had the focus): closing the
  // menu gives the focus back there, so the keyboard goes on from where the user was.
  const [opener] = useState(() => menuOpener(x, y));

  useLayoutEffect(() => {
    const box = menu.current;
    return () => {
      const focused = document.activeElement;
      const lost = focused === null || focused === document.body || (box?.contains(focused) ?? false);
      if (lost && opener?.isConnected) opener.focus({ preventScroll: true });
    };
  }, [opener]);

  // No tooltip of the row under the pointer (or any other) is drawn over the open menu.
  useLayoutEffect(() => (menu.current ? quietTitlesOutside(menu.current) : undefined), []);

  useLayoutEffect(() => {
    const place = () => {
      // The shell is scaled by the interface zoom; menus are placed in its coordinates.
      const zoom = zoomFactor();
      const box = menu.current?.getBoundingClientRect();
      const maxHeight = Math.max(0, window.innerHeight - 2 * MARGIN);
      const place = placeInside(x, y, box?.width ?? 0, Math.min(box?.height ?? 0, maxHeight), window.innerWidth, window.innerHeight);
      const next = { left: place.left / zoom, top: place.top / zoom, maxHeight: maxHeight / zoom };
      setPosition((current) => (current.left === next.left && current.top === next.top && current.maxHeight === next.maxHeight ? current : next));
    };
    place();
    const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(place) : null;
    if (menu.current) observer?.observe(menu.current);
    const onResize = () => (closeOnOutsideClick ? onClose() : place());
    window.addEventListener("resize", onResize);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", onResize);
    };
  }, [x, y, closeOnOutsideClick, onClose]);

  useEffect(() => {
    const first = enabled[0];
    if (first !== undefined) {
      menu.current?.querySelectorAll<HTMLButtonElement>("[role=menuitem]")[first]?.focus();
    }
    // Focus the first enabled item only when the menu opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (menu.current && !menu.current.contains(event.target as Node)) onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.stopPropagation();
        onClose();
      }
    };
    document.addEventListener("mousedown", onPress);
    if (closeOnOutsideClick) document.addEventListener("click", onPress);
    window.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("click", onPress);
      window.removeEventListener("keydown", onKey);
    };
  }, [onClose, closeOnOutsideClick]);

  const move = (event: React.KeyboardEvent) => {
    if (enabled.length === 0) return;
    const buttons = menu.current?.querySelectorAll<HTMLButtonElement>("[role=menuitem]");
    if (!buttons) return;
    const current = Array.from(buttons).indexOf(document.activeElement as HTMLButtonElement);
    const at = enabled.indexOf(current);
    let next: number | undefined;
    if (event.key === "ArrowDown") next = enabled[(at + 1) % enabled.length];
    else if (event.key === "ArrowUp") next = enabled[(at - 1 + enabled.length) % enabled.length];
    else if (event.key === "Home") next = enabled[0];
    else if (event.key === "End") next = enabled[enabled.length - 1];
    if (next !== undefined) {
      event.preventDefault();
      buttons[next]?.focus();
      // The menu may scroll: the focused item stays in sight.
      buttons[next]?.scrollIntoView?.({ block: "nearest" });
    }
  };

  return (
    <div
      ref={menu}
      className="context-menu"
      role="menu"
      aria-label={label}
      style={{ left: position.left, top: position.top, maxHeight: position.maxHeight, overflowY: "auto" }}
      onKeyDown={move}
      onContextMenu={(event) => event.preventDefault()}
    >
      <div className="context-menu-caption">
        <strong>{label}</strong>
        {subtitle && <span>{subtitle}</span>}
      </div>
      {items.map((item, index) => (
        <div key={`${item.label}-${index}`} className="context-menu-row">
          {item.separatorBefore && <hr className="context-menu-separator" />}
          <button
            type="button"
            role="menuitem"
            className={`context-menu-item${item.danger ? " is-danger" : ""}`}
            disabled={item.disabled}
            title={item.hint}
            onClick={() => {
              onClose();
              item.action?.();
            }}
          >
            {item.icon}
            <span>{item.label}</span>
          </button>
        </div>
      ))}
    </div>
  );
}
