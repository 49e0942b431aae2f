// The merge and rebase flows together: each can hand over to the other, and the frame blocks
// the rest of the integration actions while either of them works.
import type { ReactNode } from "react";
import { useMergeArea, type MergeArea } from "./MergeArea";
import type { OperationFlowInput } from "./operationFlow";
import { useRebaseArea, type RebaseArea } from "./RebaseArea";

export interface OperationFlows {
  merge: MergeArea;
  rebase: RebaseArea;
  /** True while a merge or rebase action of the flows runs. */
  busy: boolean;
  /** True while the conflict editor of either flow is open. */
  editing: boolean;
  overlays: ReactNode;
}

export function useOperationFlows(input: OperationFlowInput): OperationFlows {
  const rebase = useRebaseArea(input);
  const merge = useMergeArea(input, rebase);
  return {
    merge,
    rebase,
    busy: merge.busy || rebase.busy,
    editing: merge.editing || rebase.editing,
    overlays: (
      <>
        {merge.overlay}
        {rebase.overlay}
      </>
    ),
  };
}
