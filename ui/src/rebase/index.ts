import "./rebase.css";

export { RebaseDialog } from "./RebaseDialog";
export type { RebaseDialogProps } from "./RebaseDialog";
export { useRebaseFlow } from "./useRebaseFlow";
export type { RebaseAction, RebaseErrorCard, RebaseFlow, RebaseFlowInput, RebaseFlowState, RebaseReload } from "./useRebaseFlow";
export { planAcceptable, planProblem } from "./plan";
