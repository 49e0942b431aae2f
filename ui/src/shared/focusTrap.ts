// Keeps Tab and Shift+Tab inside a modal layer: from the last focusable element Tab wraps to
// the first, and Shift+Tab from the first wraps to the last.

export const FOCUSABLE_SELECTOR =
  "button:not(:disabled), select:not(:disabled), input:not(:disabled), textarea:not(:disabled), [tabindex='0']";

/**
 * Whether a key event read from the page itself (not through React, which names the key from its
 * code) is Tab: WebKitGTK names Shift+Tab, which the system sends as its own key, "Unidentified",
 * with Tab's key code.
 */
export function isTabKey(event: KeyboardEvent): boolean {
  return event.key === "Tab" || (event.key === "Unidentified" && event.keyCode === 9);
}

export function keepTabInside(
  event: { key: string; shiftKey: boolean; preventDefault(): void },
  container: HTMLElement | null,
  selector: string = FOCUSABLE_SELECTOR,
): void {
  if (event.key !== "Tab" || !container) return;
  const items = Array.from(container.querySelectorAll<HTMLElement>(selector));
  if (items.length === 0) return;
  const first = items[0];
  const last = items[items.length - 1];
  if (event.shiftKey && document.activeElement === first) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && document.activeElement === last) {
    event.preventDefault();
    first.focus();
  }
}
