// The rebase flow of the window: toolbar button, branch menu entry and rebase dialog, over the
// conflict layer opened on the folder the rebase waits in.
import { useCallback } from "react";
import { RebaseDialog, useRebaseFlow, type RebaseReload } from "../rebase";
import { HEAD_LISTS } from "../session";
import { useConfirmAction } from "../shared/confirm";
import type { OperationFlow, OperationFlowInput } from "./operationFlow";
import { useConflictTarget } from "./useConflictLayer";
import { useOperationArea } from "./useOperationArea";

export type RebaseArea = OperationFlow;

export function useRebaseArea(input: OperationFlowInput): RebaseArea {
  const { active, data, store, notifications } = input;
  const { showMessage, showProgress } = notifications;
  const confirm = useConfirmAction();
  const target = useConflictTarget();

  const reloadRepository = useCallback(
    (root: string, options: RebaseReload) =>
      store.reload(root, { operation: "Rebase", lists: options.moved ? HEAD_LISTS : [], selectHead: options.selectHead }),
    [store],
  );
  const flow = useRebaseFlow({
    repository: active,
    branches: data.branches,
    reloadRepository,
    showMessage,
    showProgress,
    onResolveConflicts: target.resolve,
    confirm,
  });
  const { operation } = flow;
  return useOperationArea(input, flow, target, {
    kind: "rebase",
    inspectShowsChanges: true,
    context: () =>
      operation
        ? {
            kind: "rebase",
            branch: operation.branchToRewrite,
            base: operation.baseBranch,
            currentBranch: operation.originalWorkspaceBranch,
            isolated: operation.isolated,
            commit: operation.currentCommit,
            applied: operation.appliedCommits,
            total: operation.totalCommits,
          }
        : null,
    dialog: (conflicts) => <RebaseDialog flow={flow} repository={active} branches={data.branches} {...conflicts} />,
  });
}
