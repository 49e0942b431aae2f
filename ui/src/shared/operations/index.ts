export { useOperationFlow } from "./useOperationFlow";
export type { FlowBaseState, FlowChange, FlowClient, FlowInputBase, FlowRecord, FlowState, OperationAdapter, OperationFlowCore, PendingNotice } from "./useOperationFlow";
