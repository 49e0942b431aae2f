export {
  announceSetAside,
  completedOnCheck,
  onlyAbortLeft,
  OPERATION_COMPLETED,
  OPERATION_INTERRUPTED,
  OPERATION_WAITING,
  operationWord,
  useOperationFlow,
  WAITING_RECHECK_MS,
  waitsForGit,
} from "./useOperationFlow";
export type { FlowBaseState, FlowChange, FlowClient, FlowInputBase, FlowRecord, FlowState, OperationAdapter, OperationConflictProps, OperationFlowCore, OperationKind, OperationTypes, PendingNotice } from "./useOperationFlow";
