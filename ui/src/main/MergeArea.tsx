// The merge flow of the window: toolbar button, branch menu entry, branch drop and merge dialog,
// with the conflict editor and the diff window opened on the merge's own folder.
import { useCallback, useState } from "react";
import { LocalDiffWindow } from "../changes";
import { ConflictDialog } from "../conflicts";
import { useLocalFileDiff } from "../diff";
import { BranchIntegrationChooser, MergeDialog, useMergeFlow } from "../merge";
import { HEAD_LISTS } from "../session";
import { errorMessage } from "../shared/backend";
import { workingTreeClient } from "../shared/backend/clients";
import { useConfirmAction } from "../shared/confirm";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { conflictEntries, type StatusEntry } from "../shared/repository";
import type { OperationFlow, OperationFlowInput } from "./operationFlow";

export interface MergeArea extends OperationFlow {
  /** A local branch dropped on another: asks whether to merge or rebase. */
  dropBranch: (source: string, target: string) => void;
}

const conflictsOf = (files: readonly StatusEntry[] | undefined) => (files ? conflictEntries(files) : []);

export function useMergeArea(input: OperationFlowInput, rebase: Pick<OperationFlow, "openWithBranches"> & Partial<Pick<OperationFlow, "busy">>): MergeArea {
  const { active, data, store, prefs, setPreference, notifications } = input;
  const { showMessage, showProgress } = notifications;
  const confirm = useConfirmAction();
  const [conflict, setConflict] = useState<{ path: string; folder: string } | null>(null);
  const [chooser, setChooser] = useState<{ source: string; target: string } | null>(null);
  const [preparing, setPreparing] = useState<string | null>(null);
  const local = useLocalFileDiff(null, showMessage);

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
    onResolveConflicts: useCallback((path: string, folder: string) => setConflict({ path, folder }), []),
    confirm,
  });
  const { open, openWithBranches, close, refreshOperation, operation, operationRepository, conflictRepoPath } = flow;
  const root = active?.root ?? null;
  const isolatedFolder = operation?.temporaryWorktreePath ?? null;
  const busy = flow.action !== null;

  /** Re-reads whichever folder holds the conflicts after one of them changed. */
  const refreshConflicts = useCallback(
    async (folder: string) => {
      if (folder === isolatedFolder) await refreshOperation();
      else if (root) await store.reload(root, { operation: "Merge", lists: [] }).catch(() => undefined);
    },
    [isolatedFolder, refreshOperation, root, store],
  );

  const prepare = useCallback(
    async (entry: StatusEntry) => {
      if (!conflictRepoPath || preparing !== null) return;
      setPreparing(entry.path);
      try {
        await workingTreeClient.stage(conflictRepoPath, entry.path, entry.oldPath);
      } catch (error) {
        showMessage(errorMessage(error), "error");
      } finally {
        await refreshConflicts(conflictRepoPath);
        setPreparing(null);
      }
    },
    [conflictRepoPath, preparing, refreshConflicts, showMessage],
  );

  const dropBranch = useCallback((source: string, target: string) => {
    if (source !== "" && target !== "" && source !== target) setChooser({ source, target });
  }, []);

  const chooserBusy = busy || (rebase.busy ?? false);
  const conflictFiles = conflict && conflict.folder === isolatedFolder ? conflictsOf(operationRepository?.files) : conflictsOf(active?.files);
  const overlay = (
    <>
      {/* The conflict editor lies below the dialog's layer: the dialog steps aside while it is open. */}
      {flow.isOpen && active && !conflict && (
        <ErrorBoundary area="merge">
          <MergeDialog
            flow={flow}
            repository={active}
            branches={data.branches}
            conflictFiles={conflictsOf(active.files)}
            preparingPath={preparing}
            onReturnToWorkingTree={() => {
              close();
              setPreference({ workspaceTab: "changes" });
              store.selectWorkingTree();
            }}
            onInspectConflict={(entry) => {
              close();
              if (conflictRepoPath) void local.openLocalFileDiff(entry, conflictRepoPath);
            }}
            onResolveConflict={(path) => conflictRepoPath && setConflict({ path, folder: conflictRepoPath })}
            onPrepareConflict={(entry) => void prepare(entry)}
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
      {conflict && (
        <ErrorBoundary area="conflicts">
          <ConflictDialog
            key={conflict.folder}
            repoPath={conflict.folder}
            path={conflict.path}
            files={conflictFiles}
            context={
              operation && conflict.folder === isolatedFolder
                ? { kind: "merge", source: operation.sourceBranch, target: operation.targetBranch, currentBranch: operation.originalWorkspaceBranch }
                : undefined
            }
            showMessage={showMessage}
            showProgress={showProgress}
            refresh={() => refreshConflicts(conflict.folder)}
            onClose={() => setConflict(null)}
          />
        </ErrorBoundary>
      )}
      {local.file && (
        <ErrorBoundary area="diff">
          <LocalDiffWindow local={local} showMessage={showMessage} showProgress={showProgress} reloadRepository={() => refreshConflicts(local.repoPath ?? "")} />
        </ErrorBoundary>
      )}
    </>
  );

  return { open, openWithBranches, busy, pending: operation !== null, dropBranch, overlay };
}
