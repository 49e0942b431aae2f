// What the window hands the merge and rebase flows, and what each flow gives back to the frame.
import type { ReactNode } from "react";
import type { FramePreferences } from "../frame";
import type { useNotifications } from "../notifications";
import type { RepositoryData, SessionStore } from "../session";
import type { RepositoryStatus } from "../shared/repository";
import type { WindowLayers } from "./useWindowLayers";

export interface OperationFlowInput {
  active: RepositoryStatus | null;
  data: RepositoryData;
  store: SessionStore;
  layers: WindowLayers;
  prefs: FramePreferences;
  setPreference: (change: Partial<FramePreferences>) => void;
  notifications: Pick<ReturnType<typeof useNotifications>, "showMessage" | "showProgress" | "clearMessages" | "updateProblemNotifications">;
}

export interface OperationFlow {
  /** The toolbar button and the notices: opens the dialog (choosing, or resolving what is pending). */
  open: () => void;
  /** Opens the dialog with both branches chosen: merge `first` into `second`, or rebase `first` onto `second`. */
  openWithBranches: (first: string, second: string) => void;
  /** True while one of the flow's actions runs. */
  busy: boolean;
  /** True while the flow holds a pending operation of its own. */
  pending: boolean;
  /** True while the flow's conflict editor is open. */
  editing: boolean;
  /** The flow's dialogs, drawn above the window. */
  overlay: ReactNode;
}

/** A flow that is not drawn yet: every entry point tells the user so. */
export function unavailableFlow(showMessage: OperationFlowInput["notifications"]["showMessage"], text: string): OperationFlow {
  const say = () => showMessage(text, "error");
  return { open: say, openWithBranches: say, busy: false, pending: false, editing: false, overlay: null };
}
