// The rebase flow of the window: toolbar button, branch menu entry and rebase dialog.
import { unavailableFlow, type OperationFlow, type OperationFlowInput } from "./operationFlow";

export type RebaseArea = OperationFlow;

export function useRebaseArea(input: OperationFlowInput): RebaseArea {
  return unavailableFlow(input.notifications.showMessage, "El rebase no está disponible en esta ventana.");
}
