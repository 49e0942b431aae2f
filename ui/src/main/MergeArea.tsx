// The merge flow of the window: toolbar button, branch menu entry, branch drop and merge dialog.
import { unavailableFlow, type OperationFlow, type OperationFlowInput } from "./operationFlow";

export interface MergeArea extends OperationFlow {
  /** A local branch dropped on another: asks whether to merge or rebase. */
  dropBranch: (source: string, target: string) => void;
}

export function useMergeArea(input: OperationFlowInput, rebase: Pick<OperationFlow, "openWithBranches">): MergeArea {
  const flow = unavailableFlow(input.notifications.showMessage, "El merge no está disponible en esta ventana.");
  // Until the chooser is drawn, a drop offers the rebase flow, which says whether it can run.
  return { ...flow, dropBranch: rebase.openWithBranches };
}
