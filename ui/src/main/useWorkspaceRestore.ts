// The start of the window: the saved workspace and the recent list are read,
// the saved active repository is opened again, and from then on every change
// of the tabs or preferences is saved.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { mergeStoredAppearance, type Appearance } from "../appearance";
import { buildWorkspaceState, restoreWorkspace, type FramePreferences } from "../frame";
import { createFailureReporter, reportUnreadableLocalData, SAVE_FAILURE_TITLE } from "../notifications";
import type { SessionState, SessionStore } from "../session";
import { errorMessage } from "../shared/backend";
import { localDataClient } from "../shared/backend/clients";
import type { ShowMessage } from "../shared/notify";
import { isRecord, MAX_TABS } from "../shared/repository";
import { useWorkspaceSaving } from "../workspace";
import { useStartupReport } from "./useStartupReport";

export interface WorkspaceRestoreInput {
  store: SessionStore;
  session: SessionState;
  prefs: FramePreferences;
  /** Applies the saved preferences (under any set meanwhile). */
  restorePreferences: (prefs: FramePreferences) => void;
  setPreference: (change: Partial<FramePreferences>) => void;
  appearance: Appearance;
  setAppearance: (change: Partial<Appearance>) => void;
  showMessage: ShowMessage;
}

/** Restores the saved workspace and keeps saving it; answers whether the restore has finished. */
export function useWorkspaceRestore(input: WorkspaceRestoreInput): boolean {
  const { store, session, prefs, appearance, setPreference, showMessage } = input;
  const [workspaceLoaded, setWorkspaceLoaded] = useState(false);
  const [restoreFinished, setRestoreFinished] = useState(false);
  const stored = useRef<{ activePath: string | null; terminal: boolean }>({ activePath: null, terminal: false });
  const restoreStarted = useRef(false);
  // The values the start reads when its answers arrive.
  const latest = useRef(input);
  useLayoutEffect(() => {
    latest.current = input;
  });

  useEffect(() => {
    let alive = true;
    localDataClient.loadWorkspace().then(
      (value) => {
        if (!alive) return;
        const { restorePreferences, setAppearance, appearance: current, showMessage: say } = latest.current;
        const restored = restoreWorkspace(value);
        store.setTabs(() => restored.tabs);
        if (restored.trimmed) say(`Se restauraron hasta ${MAX_TABS} pestañas. Cierra una para abrir otra.`, "info");
        restorePreferences(restored.preferences);
        setAppearance(mergeStoredAppearance(current, isRecord(value) ? value : {}));
        stored.current = { activePath: restored.activeRepositoryPath, terminal: restored.preferences.isTerminalOpen };
        setWorkspaceLoaded(true);
      },
      (error: unknown) => {
        if (!alive) return;
        stored.current = { activePath: null, terminal: false };
        setWorkspaceLoaded(true);
        setRestoreFinished(true);
        // Tarnwick goes on with its own values; the user is told what could not be read.
        reportUnreadableLocalData(latest.current.showMessage, "workspace", errorMessage(error));
      },
    );
    localDataClient
      .recentRepositories()
      .then(
        (list) => alive && store.setRecentList(list),
        (error: unknown) => {
          if (!alive) return;
          const message = errorMessage(error);
          store.recentFailed(message);
          reportUnreadableLocalData(latest.current.showMessage, "saved-repositories", message);
        },
      )
      .finally(() => alive && store.recentSettled());
    return () => {
      alive = false;
    };
  }, [store]);

  useEffect(() => {
    if (!workspaceLoaded || restoreStarted.current) return;
    restoreStarted.current = true;
    const { activePath, terminal } = stored.current;
    if (activePath === null || !store.getState().tabs.some((tab) => tab.root === activePath)) {
      setRestoreFinished(true);
      return;
    }
    void store.restoreActive(activePath).then((opened) => {
      setPreference({ isTerminalOpen: opened && terminal });
      setRestoreFinished(true);
    });
  }, [workspaceLoaded, store, setPreference]);

  useStartupReport(workspaceLoaded && !session.recent.loading);

  const record = useMemo(
    () => buildWorkspaceState(session.tabs, session.active?.root ?? null, prefs, appearance),
    [session.tabs, session.active?.root, prefs, appearance],
  );
  const saveFailures = useMemo(
    () => createFailureReporter((message) => showMessage(SAVE_FAILURE_TITLE, "error", message)),
    [showMessage],
  );
  useWorkspaceSaving(record, workspaceLoaded && restoreFinished, (failure) =>
    failure === null ? saveFailures.succeeded() : saveFailures.failed(failure),
  );
  return restoreFinished;
}
