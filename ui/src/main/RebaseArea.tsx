// The rebase flow of the window: toolbar button, branch menu entry and rebase dialog, over the
// conflict layer opened on the folder the rebase waits in.
import { useCallback } from "react";
import { RebaseDialog, useRebaseFlow, type RebaseReload } from "../rebase";
import { HEAD_LISTS } from "../session";
import { useConfirmAction } from "../shared/confirm";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import type { OperationFlow, OperationFlowInput } from "./operationFlow";
import { useConflictLayer, useConflictTarget } from "./useConflictLayer";

export type RebaseArea = OperationFlow;

export function useRebaseArea(input: OperationFlowInput): RebaseArea {
  const { active, data, store, notifications } = input;
  const { showMessage, showProgress } = notifications;
  const confirmAction = useConfirmAction();

  const reloadRepository = useCallback(
    (root: string, options: RebaseReload) =>
      store.reload(root, { operation: "Rebase", lists: options.moved ? HEAD_LISTS : [], selectHead: options.selectHead }),
    [store],
  );
  const target = useConflictTarget();
  const { resolve } = target;
  const onResolveConflicts = useCallback(
    (file: string | null, folder: string) => {
      if (file) resolve(file, folder);
    },
    [resolve],
  );

  const flow = useRebaseFlow({
    repository: active,
    branches: data.branches,
    reloadRepository,
    showMessage,
    showProgress,
    onResolveConflicts,
    confirmAction,
  });
  const { operation } = flow;
  const layer = useConflictLayer(input, flow, target, {
    word: "Rebase",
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
  });
  const { entries } = layer;

  const overlay = (
    <>
      {/* The conflict editor lies below the dialog's layer: the dialog steps aside while it is open. */}
      {flow.isOpen && !layer.editing && (
        <ErrorBoundary area="rebase">
          <RebaseDialog
            flow={flow}
            repository={active}
            branches={data.branches}
            conflicts={entries.conflicts}
            fileBusy={entries.preparing !== null}
            onReturnToWorkingTree={entries.returnToWorkingTree}
            onInspectConflict={entries.inspect}
            onResolveConflict={(entry) => entries.openConflict(entry.path)}
            onPrepareConflict={entries.prepare}
          />
        </ErrorBoundary>
      )}
      {layer.windows}
    </>
  );

  return {
    open: flow.open,
    openWithBranches: flow.openWithBranches,
    busy: flow.action !== null,
    pending: operation !== null,
    overlay,
  };
}
