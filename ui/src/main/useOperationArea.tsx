// The half the merge and rebase areas share: the conflict target the flow's notices open, the
// conflict layer on the folder the operation waits in, the operation's dialog drawn over it
// (stepping aside while the conflict editor is open), and what the area gives back to the window.
import type { ReactNode } from "react";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { operationWord, type OperationConflictProps, type OperationKind } from "../shared/operations";
import type { OperationFlow, OperationFlowInput } from "./operationFlow";
import { useConflictLayer, type ConflictFlow, type ConflictLayerOptions, type ConflictTarget } from "./useConflictLayer";

/** What the shared half reads of a merge or rebase flow. */
export interface AreaFlow extends ConflictFlow {
  open: () => void;
  openWithBranches: (first: string, second: string) => void;
  action: string | null;
}

export interface OperationAreaOptions extends Omit<ConflictLayerOptions, "word"> {
  kind: OperationKind;
  /** The operation's dialog with the layer's entries, or nothing. */
  dialog: (conflicts: OperationConflictProps) => ReactNode;
  /** Drawn over the dialog (the merge's choice for a dropped branch). */
  beside?: ReactNode;
}

export function useOperationArea(input: OperationFlowInput, flow: AreaFlow, target: ConflictTarget, options: OperationAreaOptions): OperationFlow {
  const { kind, dialog, beside, ...layerOptions } = options;
  const layer = useConflictLayer(input, flow, target, { ...layerOptions, word: operationWord(kind) });
  const overlay = (
    <>
      {/* The conflict editor lies below the dialog's layer: the dialog steps aside while it is open. */}
      {flow.isOpen && !layer.editing && <ErrorBoundary area={kind}>{dialog(layer.entries)}</ErrorBoundary>}
      {beside}
      {layer.windows}
    </>
  );
  return { open: flow.open, openWithBranches: flow.openWithBranches, busy: flow.action !== null, pending: flow.operation !== null, editing: layer.editing, overlay };
}
