// The history of the active repository in the frame's slots: the commit list
// with its graph, the commit detail in the right sidebar, and the comparison
// view above the workspace.

import { useCallback, useState, type ReactNode } from "react";
import { useCommitActions } from "../changes";
import { useCommitMessage } from "../commit-box";
import { CommitDetailPanel, ComparisonView, useComparison } from "../commit-detail";
import { HistoryView } from "../history";
import type { CommitSelection } from "../shared/commits";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import type { OpenExternalLink } from "../shared/links";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { GitBranch, GitRemote, HistoryEntry, RepositoryStatus } from "../shared/repository";

export interface HistoryAreaInput {
  status: RepositoryStatus | null;
  history: readonly HistoryEntry[];
  branches: readonly GitBranch[];
  remotes: readonly GitRemote[];
  dataLoading: boolean;
  firstLoad: boolean;
  selection: CommitSelection;
  setSelection: (selection: CommitSelection) => void;
  rightSidebarCollapsed: boolean;
  showCommitReferences: boolean;
  compactFileTreePaths: boolean;
  reloadRepository: (root: string, operation: string, options: { selectHead?: boolean }) => Promise<RepositoryStatus>;
  showChanges: () => void;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  clearMessages: () => void;
  openExternalLink: OpenExternalLink;
  /** The panel of uncommitted changes, shown while the working tree is selected. */
  workingTreePanel: ReactNode;
}

export function useHistoryArea(input: HistoryAreaInput): { history: ReactNode; rightSidebar: ReactNode; overlays: ReactNode } {
  const { status, setSelection, showMessage, clearMessages, reloadRepository } = input;
  const root = status?.root ?? null;
  const [editing, setEditing] = useState<"edit" | null>(null);
  const [commitMessage] = useCommitMessage(root ?? "");
  const comparison = useComparison(root, showMessage, clearMessages);
  const commitActions = useCommitActions({
    status,
    loading: input.dataLoading,
    showMessage,
    showProgress: input.showProgress,
    reloadRepository: (options) => reloadRepository(root ?? "", "Commit", options ?? {}),
    onConflicts: () => input.showChanges(),
  });
  const commitAction = commitActions.commitAction ?? editing;

  const selectCommit = useCallback(
    (hash: string, clear: boolean) => {
      setSelection({ kind: "commit", hash });
      if (clear) clearMessages();
    },
    [clearMessages, setSelection],
  );
  const selectWorkingTree = useCallback(
    (clear: boolean) => {
      setSelection({ kind: "working-tree" });
      if (clear) clearMessages();
    },
    [clearMessages, setSelection],
  );
  const clearSelection = useCallback(() => setSelection(null), [setSelection]);

  if (!status || !root) return { history: null, rightSidebar: null, overlays: null };

  return {
    history: (
      <ErrorBoundary area="history">
        <HistoryView
          repoPath={root}
          history={input.history}
          status={status}
          branches={input.branches}
          remotes={input.remotes}
          dataLoading={input.dataLoading}
          firstLoad={input.firstLoad}
          selection={input.selection}
          commitMessage={commitMessage}
          onSelectCommit={selectCommit}
          onSelectWorkingTree={selectWorkingTree}
          onClearSelection={clearSelection}
          showCommitReferences={input.showCommitReferences}
          rightSidebarCollapsed={input.rightSidebarCollapsed}
          showMessage={showMessage}
          openExternalLink={input.openExternalLink}
          comparison={{ baseCommit: comparison.baseCommit, loading: comparison.loading, choose: comparison.chooseFromHistory, clearBase: comparison.clearBase }}
          actions={{
            commitAction,
            cherryPick: commitActions.canRewrite ? commitActions.cherryPick : undefined,
            resetToCommit: commitActions.canRewrite ? commitActions.resetToCommit : undefined,
            revert: commitActions.revert,
          }}
        />
      </ErrorBoundary>
    ),
    rightSidebar:
      input.selection?.kind === "working-tree" ? input.workingTreePanel : (
        <ErrorBoundary area="commit-detail">
          <CommitDetailPanel
            repoPath={root}
            selection={input.selection}
            history={input.history}
            status={status}
            branches={input.branches}
            remotes={input.remotes}
            dataLoading={input.dataLoading}
            compactFileTreePaths={input.compactFileTreePaths}
            commitAction={commitAction}
            onCommitActionChange={setEditing}
            onRevert={commitActions.revert}
            reloadRepository={(options) => reloadRepository(root, "Commit", options)}
            showMessage={showMessage}
            showProgress={input.showProgress}
            clearMessages={clearMessages}
            openExternalLink={input.openExternalLink}
          />
        </ErrorBoundary>
      ),
    overlays: (
      <>
        {commitActions.dialog}
        {comparison.open && comparison.labels && (
          <ErrorBoundary area="comparison">
            <ComparisonView
              labels={comparison.labels}
              result={comparison.result}
              loading={comparison.loading}
              onClose={comparison.closeComparison}
              onOpenLink={(url, label) => void input.openExternalLink(url, label)}
            />
          </ErrorBoundary>
        )}
      </>
    ),
  };
}
