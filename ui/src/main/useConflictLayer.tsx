// The conflict layer of a merge or rebase: the conflict editor, the staging of a resolved file
// and the diff window, each opened on the folder the operation waits in (its temporary
// worktree, else the repository), and the dialog's own entries that lead to them.
import { useCallback, useState, type ReactNode } from "react";
import { LocalDiffWindow } from "../changes";
import { ConflictDialog, type ConflictContext } from "../conflicts";
import { useLocalFileDiff } from "../diff";
import { errorMessage } from "../shared/backend";
import { failureOptions } from "../shared/notify";
import { stageResolved } from "../shared/conflicts/stageResolved";
import { useConfirmAction } from "../shared/confirm";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import type { OperationConflictProps } from "../shared/operations";
import { conflictEntries, type RepositoryStatus, type StatusEntry } from "../shared/repository";
import type { OperationFlowInput } from "./operationFlow";

/** What the layer reads of a merge or rebase flow. */
export interface ConflictFlow {
  isOpen: boolean;
  close: () => void;
  conflictRepoPath: string | null;
  operation: { temporaryWorktreePath: string | null } | null;
  operationRepository: RepositoryStatus | null;
  refreshOperation: () => Promise<void>;
}

export interface ConflictLayerOptions {
  /** The operation's name in the reloads it asks for. */
  word: string;
  /** What the conflict editor says of the operation resolved in `folder`. */
  context: (folder: string) => ConflictContext | undefined;
  /** Inspecting a file's diff also shows the working tree's changes. */
  inspectShowsChanges: boolean;
}

/** The file the conflict editor is open on, made before the flow whose notices open it. */
export interface ConflictTarget {
  conflict: { path: string; folder: string } | null;
  /** Opens the conflict editor on `path` of the repository or worktree at `folder`. */
  resolve: (path: string, folder: string) => void;
  dismiss: () => void;
}

export function useConflictTarget(): ConflictTarget {
  const [conflict, setConflict] = useState<{ path: string; folder: string } | null>(null);
  const resolve = useCallback((path: string, folder: string) => setConflict({ path, folder }), []);
  const dismiss = useCallback(() => setConflict(null), []);
  return { conflict, resolve, dismiss };
}

export interface ConflictLayer {
  /** The conflict editor is open: the dialog steps aside while it is. */
  editing: boolean;
  /** The dialog's entries into the layer, under the names the dialogs take them. */
  entries: OperationConflictProps;
  /** The conflict editor and the diff window. */
  windows: ReactNode;
}

export function useConflictLayer(input: OperationFlowInput, flow: ConflictFlow, target: ConflictTarget, options: ConflictLayerOptions): ConflictLayer {
  const { active, store, setPreference, notifications } = input;
  const { showMessage, showProgress } = notifications;
  const { conflict, resolve } = target;
  const [preparing, setPreparing] = useState<string | null>(null);
  const confirm = useConfirmAction();
  const local = useLocalFileDiff(null, showMessage);
  const { conflictRepoPath, operation, operationRepository, refreshOperation, close } = flow;
  const root = active?.root ?? null;
  const worktree = operation?.temporaryWorktreePath ?? null;
  const { word } = options;

  /** The conflicted files of `folder`: the operation's worktree, else the repository. */
  const conflictsIn = (folder: string | null) => conflictEntries((folder !== null && folder === worktree ? operationRepository : active)?.files ?? []);

  /** Re-reads whichever folder holds the conflicts after one of them changed, then the record. */
  const refreshConflicts = useCallback(
    async (folder: string) => {
      if (root && folder !== worktree) await store.reload(root, { operation: word, lists: [] }).catch(() => undefined);
      await refreshOperation();
    },
    [refreshOperation, root, store, word, worktree],
  );

  const prepare = useCallback(
    async (entry: StatusEntry) => {
      if (!conflictRepoPath || preparing !== null) return;
      setPreparing(entry.path);
      try {
        // A file that still holds conflict markers is staged only once the user confirmed.
        await stageResolved(conflictRepoPath, entry.path, entry.oldPath, { confirm });
      } catch (error) {
        showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
      } finally {
        await refreshConflicts(conflictRepoPath);
        setPreparing(null);
      }
    },
    [conflictRepoPath, confirm, preparing, refreshConflicts, showMessage],
  );

  const showChanges = useCallback(() => {
    setPreference({ workspaceTab: "changes" });
    store.selectWorkingTree();
  }, [setPreference, store]);

  const entries: OperationConflictProps = {
    conflicts: conflictsIn(conflictRepoPath),
    preparingPath: preparing,
    onResolveConflict: (entry) => {
      if (conflictRepoPath) resolve(entry.path, conflictRepoPath);
    },
    onReturnToWorkingTree: () => {
      close();
      showChanges();
    },
    onInspectConflict: (entry) => {
      if (!conflictRepoPath) return;
      close();
      if (options.inspectShowsChanges) showChanges();
      void local.openLocalFileDiff(entry, conflictRepoPath);
    },
    onPrepareConflict: (entry) => void prepare(entry),
  };

  const windows = (
    <>
      {conflict && (
        <ErrorBoundary area="conflicts">
          <ConflictDialog
            key={conflict.folder}
            repoPath={conflict.folder}
            path={conflict.path}
            files={conflictsIn(conflict.folder)}
            context={options.context(conflict.folder)}
            showMessage={showMessage}
            showProgress={showProgress}
            refresh={() => refreshConflicts(conflict.folder)}
            onClose={target.dismiss}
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

  return { editing: conflict !== null, entries, windows };
}
