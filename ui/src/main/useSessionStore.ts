// The repository session of this window, connected to its notices, layers
// and preferences.

import { useLayoutEffect, useState } from "react";
import type { FramePreferences } from "../frame";
import type { useNotifications } from "../notifications";
import { createSessionStore, type SessionStore } from "../session";
import type { WindowLayers } from "./useWindowLayers";

export function useSessionStore(): SessionStore {
  const [store] = useState(createSessionStore);
  return store;
}

/** Connects the session to the window; attached before any effect of the window runs. */
export function useSessionHost(
  store: SessionStore,
  notifications: Pick<ReturnType<typeof useNotifications>, "showMessage" | "showProgress" | "clearMessages" | "updateProblemNotifications">,
  layers: Pick<WindowLayers, "closeChooser" | "openChooser">,
  setPrefs: (update: (current: FramePreferences) => FramePreferences) => void,
): void {
  const { showMessage, showProgress, clearMessages, updateProblemNotifications } = notifications;
  const { closeChooser, openChooser } = layers;
  useLayoutEffect(() => {
    store.attach({
      showMessage,
      showProgress,
      clearMessages,
      updateProblemNotifications,
      closeTerminal: () => setPrefs((current) => ({ ...current, isTerminalOpen: false })),
      showPreferredView: () => setPrefs((current) => ({ ...current, workspaceTab: current.preferredRepositoryView })),
      closeChooser,
      openChooser,
    });
  }, [store, showMessage, showProgress, clearMessages, updateProblemNotifications, setPrefs, closeChooser, openChooser]);
}
