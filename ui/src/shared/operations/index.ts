export { operationWord, useOperationFlow } from "./useOperationFlow";
export type { FlowBaseState, FlowChange, FlowClient, FlowInputBase, FlowRecord, FlowState, OperationAdapter, OperationConflictProps, OperationFlowCore, OperationKind, OperationTypes, PendingNotice } from "./useOperationFlow";
