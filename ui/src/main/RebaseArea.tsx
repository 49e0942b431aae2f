// The rebase flow of the window: toolbar button, branch menu entry and rebase dialog, with the
// conflict editor and the diff window opened on the folder the rebase waits in.
import { useCallback, useMemo, useState } from "react";
import { LocalDiffWindow } from "../changes";
import { ConflictDialog, type ConflictContext } from "../conflicts";
import { useLocalFileDiff } from "../diff";
import { RebaseDialog, useRebaseFlow, type RebaseReload } from "../rebase";
import { HEAD_LISTS } from "../session";
import { errorMessage } from "../shared/backend";
import { workingTreeClient } from "../shared/backend/clients";
import { useConfirmAction } from "../shared/confirm";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { conflictEntries, type StatusEntry } from "../shared/repository";
import type { OperationFlow, OperationFlowInput } from "./operationFlow";

export type RebaseArea = OperationFlow;

interface OpenConflict {
  folder: string;
  path: string;
}

export function useRebaseArea(input: OperationFlowInput): RebaseArea {
  const { active, data, store, setPreference, notifications } = input;
  const { showMessage, showProgress } = notifications;
  const confirmAction = useConfirmAction();
  const [conflict, setConflict] = useState<OpenConflict | null>(null);
  const [fileBusy, setFileBusy] = useState(false);
  const localDiff = useLocalFileDiff(null, showMessage);

  const reloadRepository = useCallback(
    (root: string, options: RebaseReload) =>
      store.reload(root, { operation: "Rebase", lists: options.moved ? HEAD_LISTS : [], selectHead: options.selectHead }),
    [store],
  );
  const onResolveConflicts = useCallback((file: string | null, folder: string) => {
    if (file) setConflict({ folder, path: file });
  }, []);

  const flow = useRebaseFlow({
    repository: active,
    branches: data.branches,
    reloadRepository,
    showMessage,
    showProgress,
    onResolveConflicts,
    confirmAction,
  });
  const { conflictRepoPath, operation, operationRepository, refreshOperation } = flow;
  const inWorktree = operationRepository !== null && conflictRepoPath !== null && conflictRepoPath !== active?.root;
  const conflicts = useMemo(
    () => conflictEntries((operationRepository ?? active)?.files ?? []),
    [operationRepository, active],
  );

  const context: ConflictContext = operation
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
    : null;

  const showChanges = useCallback(() => {
    setPreference({ workspaceTab: "changes" });
    store.selectWorkingTree();
  }, [setPreference, store]);

  // After a conflicted file changed: the worktree's or the repository's status, then the record.
  const refreshAfterFile = useCallback(async () => {
    const root = active?.root;
    if (root && !inWorktree) await store.reload(root, { operation: "Rebase", lists: [] }).catch(() => undefined);
    await refreshOperation();
  }, [active, inWorktree, store, refreshOperation]);

  const prepareConflict = useCallback(
    async (entry: StatusEntry) => {
      if (!conflictRepoPath || fileBusy) return;
      setFileBusy(true);
      try {
        await workingTreeClient.stage(conflictRepoPath, entry.path, entry.oldPath);
      } catch (error) {
        showMessage(errorMessage(error), "error");
      } finally {
        await refreshAfterFile();
        setFileBusy(false);
      }
    },
    [conflictRepoPath, fileBusy, refreshAfterFile, showMessage],
  );

  const overlay = (
    <>
      {/* The conflict editor lies below the dialog's layer: the dialog steps aside while it is open. */}
      {flow.isOpen && conflict === null && (
        <ErrorBoundary area="rebase">
          <RebaseDialog
            flow={flow}
            repository={active}
            branches={data.branches}
            conflicts={conflicts}
            fileBusy={fileBusy}
            onReturnToWorkingTree={() => {
              flow.close();
              showChanges();
            }}
            onInspectConflict={(entry) => {
              if (!conflictRepoPath) return;
              flow.close();
              showChanges();
              void localDiff.openLocalFileDiff(entry, conflictRepoPath);
            }}
            onResolveConflict={(entry) => onResolveConflicts(entry.path, conflictRepoPath ?? "")}
            onPrepareConflict={(entry) => void prepareConflict(entry)}
          />
        </ErrorBoundary>
      )}
      {conflict !== null && conflict.folder !== "" && (
        <ErrorBoundary area="conflicts">
          <ConflictDialog
            repoPath={conflict.folder}
            path={conflict.path}
            files={conflicts}
            context={context}
            showMessage={showMessage}
            showProgress={showProgress}
            refresh={refreshAfterFile}
            onClose={() => setConflict(null)}
          />
        </ErrorBoundary>
      )}
      {localDiff.file && (
        <ErrorBoundary area="diff">
          <LocalDiffWindow local={localDiff} showMessage={showMessage} showProgress={showProgress} reloadRepository={refreshAfterFile} />
        </ErrorBoundary>
      )}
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
