// The merge flow of the window: toolbar button, branch menu entry, branch drop and merge dialog,
// over the conflict layer opened on the merge's own folder.
import { useCallback, useState } from "react";
import { BranchIntegrationChooser, MergeDialog, useMergeFlow } from "../merge";
import { HEAD_LISTS } from "../session";
import { useConfirmAction } from "../shared/confirm";
import type { OperationFlow, OperationFlowInput } from "./operationFlow";
import { useConflictTarget } from "./useConflictLayer";
import { useOperationArea } from "./useOperationArea";

export interface MergeArea extends OperationFlow {
  /** A local branch dropped on another: asks whether to merge or rebase. */
  dropBranch: (source: string, target: string) => void;
}

export function useMergeArea(input: OperationFlowInput, rebase: Pick<OperationFlow, "openWithBranches"> & Partial<Pick<OperationFlow, "busy">>): MergeArea {
  const { active, data, store, prefs, notifications } = input;
  const { showMessage, showProgress } = notifications;
  const confirm = useConfirmAction();
  const target = useConflictTarget();
  const [chooser, setChooser] = useState<{ source: string; target: string } | null>(null);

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
  const { openWithBranches, operation } = flow;

  const dropBranch = useCallback((source: string, target: string) => {
    if (source !== "" && target !== "" && source !== target) setChooser({ source, target });
  }, []);

  const area = useOperationArea(input, flow, target, {
    kind: "merge",
    inspectShowsChanges: false,
    context: (folder) =>
      operation && folder === operation.temporaryWorktreePath
        ? { kind: "merge", source: operation.sourceBranch, target: operation.targetBranch, currentBranch: operation.originalWorkspaceBranch }
        : undefined,
    dialog: (conflicts) => active && <MergeDialog flow={flow} repository={active} branches={data.branches} {...conflicts} />,
    beside: chooser && (
      <BranchIntegrationChooser
        sourceBranch={chooser.source}
        targetBranch={chooser.target}
        isBusy={flow.action !== null || (rebase.busy ?? false)}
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
    ),
  });
  return { ...area, dropBranch };
}
