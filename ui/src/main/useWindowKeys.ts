// The window's keys: the shortcuts, Escape closing the top layers, and the
// system context menu kept only in text fields and the terminal.

import { useEffect, useLayoutEffect, useRef } from "react";
import { useShortcuts, type ShortcutCommand } from "../palette";
import type { WindowActions } from "./useWindowActions";
import type { WindowLayers } from "./useWindowLayers";

export interface WindowKeysInput {
  layers: WindowLayers;
  actions: WindowActions;
  hasRepository: boolean;
  terminalOpen: boolean;
  closeTerminal: () => void;
  comparison: { open: boolean; dismiss: () => void };
}

export function useWindowKeys(input: WindowKeysInput): void {
  const { layers, actions } = input;
  const runShortcut = (command: ShortcutCommand) => {
    switch (command) {
      case "palette":
        layers.setPaletteOpen((open) => !open);
        break;
      case "open":
        actions.openNewTab("choose");
        break;
      case "terminal":
        actions.toggleTerminal();
        break;
      case "history":
        actions.showHistory();
        break;
      case "changes":
        actions.showChanges();
        break;
    }
  };
  useShortcuts({ paletteOpen: layers.paletteOpen, hasRepository: input.hasRepository, guideShown: false }, runShortcut);

  const latest = useRef(input);
  useLayoutEffect(() => {
    latest.current = input;
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.ctrlKey) return;
      const { layers: state, terminalOpen, comparison, closeTerminal } = latest.current;
      // The palette closes itself on Escape while its field has the focus; this closes it when
      // the focus went elsewhere (a list that took it after a reload), so it never stays stuck.
      if (state.paletteOpen) {
        state.setPaletteOpen(false);
        return;
      }
      const closable = state.overlay || comparison.open || state.tabMenu || state.chooserOpen || state.form || terminalOpen || state.centreOpen;
      if (!closable) return;
      // A form whose action runs stays, with the chooser under it, until the action ends.
      if (state.formBusy && (state.form || state.chooserOpen)) return;
      state.setOverlay(null);
      if (comparison.open) comparison.dismiss();
      state.setTabMenu(null);
      if (state.form) state.setForm(null);
      else if (state.chooserOpen) state.setChooserOpen(false);
      closeTerminal();
      state.setCentreOpen(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      const target = event.target as HTMLElement | null;
      if (target?.closest("input, textarea, select, [contenteditable=''], [contenteditable='true'], [role=combobox], .terminal-output, .terminal-command-line")) {
        return;
      }
      event.preventDefault();
    };
    document.addEventListener("contextmenu", onContextMenu);
    return () => document.removeEventListener("contextmenu", onContextMenu);
  }, []);
}
