// The merge flow of the window: toolbar button, branch menu entry, branch drop and merge dialog,
// over the conflict layer opened on the merge's own folder.
import { useCallback, useState } from "react";
import { BranchIntegrationChooser, MergeDialog, useMergeFlow } from "../merge";
import { HEAD_LISTS } from "../session";
import { useConfirmAction } from "../shared/confirm";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import type { OperationFlow, OperationFlowInput } from "./operationFlow";
import { useConflictLayer, useConflictTarget } from "./useConflictLayer";

export interface MergeArea extends OperationFlow {
  /** A local branch dropped on another: asks whether to merge or rebase. */
  dropBranch: (source: string, target: string) => void;
}

export function useMergeArea(input: OperationFlowInput, rebase: Pick<OperationFlow, "openWithBranches"> & Partial<Pick<OperationFlow, "busy">>): MergeArea {
  const { active, data, store, prefs, notifications } = input;
  const { showMessage, showProgress } = notifications;
  const confirm = useConfirmAction();
  const [chooser, setChooser] = useState<{ source: string; target: string } | null>(null);
  const target = useConflictTarget();

  const reloadRepository = useCallback(
    (root: string, options: { operation: string; selectHead?: boolean }) => store.reload(root, { ...options, lists: HEAD_LISTS }),
    [store],
  );
  const flow = useMergeFlow({
    repository: active,
    branches: data.branches,
    mergeStrategy: prefs.mergeStrategy,
    reloadRepository,
    showMessage,
    showProgress,
    onResolveConflicts: target.resolve,
    confirm,
  });
  const { open, openWithBranches, operation } = flow;
  const busy = flow.action !== null;
  const layer = useConflictLayer(input, flow, target, {
    word: "Merge",
    inspectShowsChanges: false,
    context: (folder) =>
      operation && folder === operation.temporaryWorktreePath
        ? { kind: "merge", source: operation.sourceBranch, target: operation.targetBranch, currentBranch: operation.originalWorkspaceBranch }
        : undefined,
  });
  const { entries } = layer;

  const dropBranch = useCallback((source: string, target: string) => {
    if (source !== "" && target !== "" && source !== target) setChooser({ source, target });
  }, []);

  const chooserBusy = busy || (rebase.busy ?? false);
  const overlay = (
    <>
      {/* The conflict editor lies below the dialog's layer: the dialog steps aside while it is open. */}
      {flow.isOpen && active && !layer.editing && (
        <ErrorBoundary area="merge">
          <MergeDialog
            flow={flow}
            repository={active}
            branches={data.branches}
            conflictFiles={entries.conflicts}
            preparingPath={entries.preparing}
            onReturnToWorkingTree={entries.returnToWorkingTree}
            onInspectConflict={entries.inspect}
            onResolveConflict={entries.openConflict}
            onPrepareConflict={entries.prepare}
          />
        </ErrorBoundary>
      )}
      {chooser && (
        <BranchIntegrationChooser
          sourceBranch={chooser.source}
          targetBranch={chooser.target}
          isBusy={chooserBusy}
          onChooseMerge={() => {
            setChooser(null);
            openWithBranches(chooser.source, chooser.target);
          }}
          onChooseRebase={() => {
            setChooser(null);
            rebase.openWithBranches(chooser.source, chooser.target);
          }}
          onClose={() => setChooser(null)}
        />
      )}
      {layer.windows}
    </>
  );

  return { open, openWithBranches, busy, pending: operation !== null, dropBranch, overlay };
}
