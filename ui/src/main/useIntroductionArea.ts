// The first-start introduction of the window (the quick guide and the tour), fed with the
// session and the window's actions.
import { useIntroduction, type Introduction } from "../guides";
import type { SessionState } from "../session";
import { isDesktopShell } from "../shared/bridge";
import type { WindowActions } from "./useWindowActions";
import type { WindowLayers } from "./useWindowLayers";

export function useIntroductionArea(session: SessionState, layers: WindowLayers, actions: WindowActions, restored: boolean): Introduction {
  const { active, tabs, switching } = session;
  return useIntroduction({
    desktop: isDesktopShell(),
    loaded: restored && !session.recent.loading,
    savedCount: session.recent.list.length,
    tabCount: tabs.length,
    hasRepository: active !== null,
    opening: switching || session.loading !== null || layers.formBusy,
    formOpen: layers.form !== null,
    closeOverlay: () => layers.setOverlay(null),
    closeChooser: layers.closeChooser,
    openChooser: () => actions.openNewTab("choose"),
    showHistory: actions.showHistory,
    showChanges: actions.showChanges,
    openRepositoryWithDialog: actions.openRepositoryWithDialog,
    openForm: (kind) => actions.openNewTab(kind),
  });
}
