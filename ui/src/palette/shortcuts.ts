import { useEffect, useRef } from "react";

export type ShortcutCommand = "palette" | "open" | "terminal" | "history" | "changes";

export interface ShortcutState {
  paletteOpen: boolean;
  hasRepository: boolean;
  /** The first-start dialog, quick guide or guided tour is shown. */
  guideShown: boolean;
}

/** Whether a key's target is a place where the user types. */
export function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target.getAttribute("contenteditable") === "true") return true;
  if (target.getAttribute("role") === "combobox") return true;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) {
    return !["button", "checkbox", "radio", "range", "submit", "reset", "color", "file", "image"].includes(target.type);
  }
  return false;
}

/** Which window-wide command a key press asks for, if any. */
export function shortcutFor(
  event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "target">,
  state: ShortcutState,
): ShortcutCommand | null {
  if (state.guideShown || !(event.ctrlKey || event.metaKey)) return null;
  const key = event.key.toLowerCase();
  if (key === "k") return "palette";
  if (state.paletteOpen || isTextTarget(event.target)) return null;
  if (key === "o") return "open";
  if (!state.hasRepository) return null;
  if (key === "j") return "terminal";
  if (key === "1") return "history";
  if (key === "2") return "changes";
  return null;
}

/** Listens on the whole window and runs the command of each handled key. */
export function useShortcuts(state: ShortcutState, run: (command: ShortcutCommand) => void): void {
  const latest = useRef({ state, run });
  latest.current = { state, run };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const command = shortcutFor(event, latest.current.state);
      if (command) {
        event.preventDefault();
        latest.current.run(command);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
