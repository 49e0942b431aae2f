// The history of the active repository in the frame's slots: the commit list
// with its graph, the commit detail in the right sidebar, and the comparison
// view above the workspace.

import { useCallback, useDeferredValue, useMemo, useState, type ReactNode } from "react";
import { useCommitActions } from "../changes";
import { useCommitInProgress, useCommitMessage } from "../commit-box";
import { CommitDetailPanel, CommitDiffModal, ComparisonView, useCommitDetailState, useComparison } from "../commit-detail";
import { HistoryView, showsCommitBrowser, useHistorySearch } from "../history";
import type { CommitSelection } from "../shared/commits";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import type { OpenExternalLink } from "../shared/links";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { GitBranch, GitRemote, HistoryEntry, RepositoryStatus } from "../shared/repository";
import { HEAD_LISTS, type ReloadOptions } from "../session";

export interface HistoryAreaInput {
  status: RepositoryStatus | null;
  history: readonly HistoryEntry[];
  branches: readonly GitBranch[];
  remotes: readonly GitRemote[];
  dataLoading: boolean;
  firstLoad: boolean;
  selection: CommitSelection;
  setSelection: (selection: CommitSelection) => void;
  /** Selects a commit of the list (the loaded history by default); answers whether it was there. */
  selectCommit: (hash: string, list?: readonly HistoryEntry[], clear?: boolean) => boolean;
  rightSidebarCollapsed: boolean;
  showCommitReferences: boolean;
  compactFileTreePaths: boolean;
  reloadRepository: (root: string, options: ReloadOptions) => Promise<RepositoryStatus>;
  /** Shows the changes view with the conflict editor open on `firstConflictPath`, when there is one. */
  showConflicts: (firstConflictPath: string | null) => void;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  clearMessages: () => void;
  openExternalLink: OpenExternalLink;
  /** The panel of uncommitted changes, shown while the working tree is selected. */
  workingTreePanel: ReactNode;
  /** Closes the working-tree diff window: a commit's diff takes its place. */
  closeLocalDiff: () => void;
  /** The commit menu's ways into other areas: a branch, a worktree or a tag from a commit. */
  commitMenu: {
    createBranch: (entry: HistoryEntry) => void;
    createWorktree: (entry: HistoryEntry) => void;
    createTag: (entry: HistoryEntry, annotated: boolean) => void;
    tagBusy: boolean;
  };
}

export interface HistoryArea {
  history: ReactNode;
  rightSidebar: ReactNode;
  overlays: ReactNode;
  /** The commit browser is shown, so the right sidebar belongs beside it. */
  browserShown: boolean;
  /** The comparison view is shown; the frame's Escape closes it with `dismissComparison`. */
  comparisonOpen: boolean;
  dismissComparison: () => void;
  /** Compares two branches in the comparison view (the branch menus' "Comparar con la rama actual"). */
  compareBranches: (left: string, right: string) => void;
  comparisonLoading: boolean;
}

/** Above this many references on the loaded commits, the history is drawn after the rest of the window. */
const MANY_REFERENCES = 1000;

const referenceCount = (history: readonly HistoryEntry[]) => history.reduce((sum, entry) => sum + entry.refs.length, 0);

export function useHistoryArea(latest: HistoryAreaInput): HistoryArea {
  // The history, its graph and the commit detail read one snapshot of the data, so a selection
  // always meets the history it was made for. When the commits carry thousands of references
  // (every branch of a large repository), their graph colours and chips take tens of
  // milliseconds: that snapshot is then drawn in a pass of its own, after the sidebar and the
  // rest of the window have shown the new lists.
  const { status: latestStatus, history: latestHistory, branches, remotes, dataLoading, firstLoad, selection } = latest;
  const snapshot = useMemo(
    () => ({ status: latestStatus, history: latestHistory, branches, remotes, dataLoading, firstLoad, selection }),
    [latestStatus, latestHistory, branches, remotes, dataLoading, firstLoad, selection],
  );
  const manyReferences = useMemo(() => referenceCount(latestHistory) > MANY_REFERENCES, [latestHistory]);
  // Only a loading or heavy history is followed with a delay; a light one is drawn at once and
  // costs no second pass.
  const deferred = useDeferredValue(manyReferences || firstLoad ? snapshot : null);
  const input: HistoryAreaInput = { ...latest, ...(manyReferences ? (deferred ?? snapshot) : snapshot) };
  const { status, setSelection, showMessage, clearMessages } = input;
  const root = status?.root ?? null;
  // Commit actions that move HEAD read the commits and branches again; the others only the status.
  const reloadRepository = (repoPath: string, options?: { selectHead?: boolean }) =>
    input.reloadRepository(repoPath, { operation: "Commit", selectHead: options?.selectHead, lists: options?.selectHead ? HEAD_LISTS : [] });
  const [editing, setEditing] = useState<"edit" | null>(null);
  const [commitMessage] = useCommitMessage(root ?? "");
  const commitBeingSaved = useCommitInProgress(root ?? "");
  // The detail, its message edit and an open commit diff outlive the sidebar's panel.
  const detailState = useCommitDetailState({
    repoPath: root,
    selection: input.selection,
    showMessage,
    clearMessages,
    onCommitDiffOpen: input.closeLocalDiff,
  });
  const comparison = useComparison(root, showMessage, clearMessages);
  // Search and filters outlive the view (it unmounts on other views) until another repository opens.
  const search = useHistorySearch(input.firstLoad ? null : root);
  const commitActions = useCommitActions({
    status,
    loading: input.dataLoading,
    showMessage,
    showProgress: input.showProgress,
    reloadRepository: (options) => reloadRepository(root ?? "", options),
    onConflicts: input.showConflicts,
  });
  const commitAction = commitActions.commitAction ?? editing;

  const { selectCommit: selectInList, history } = input;
  const selectCommit = useCallback((hash: string, clear: boolean) => void selectInList(hash, history, clear), [history, selectInList]);
  const selectWorkingTree = useCallback(
    (clear: boolean) => {
      setSelection({ kind: "working-tree" });
      if (clear) clearMessages();
    },
    [clearMessages, setSelection],
  );
  const clearSelection = useCallback(() => setSelection(null), [setSelection]);

  const comparisonOpen = comparison.open && comparison.labels !== null;
  const { dismissComparison, compareBranchesInView: compareBranches, loading: comparisonLoading } = comparison;
  const shared = { dismissComparison, compareBranches, comparisonLoading };
  if (!status || !root) return { history: null, rightSidebar: null, overlays: null, browserShown: false, comparisonOpen: false, ...shared };

  return {
    ...shared,
    browserShown: showsCommitBrowser({ firstLoad: input.firstLoad, history: input.history, status, commitBeingSaved }),
    comparisonOpen,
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
          commitBeingSaved={commitBeingSaved}
          onSelectCommit={selectCommit}
          onSelectWorkingTree={selectWorkingTree}
          onClearSelection={clearSelection}
          showCommitReferences={input.showCommitReferences}
          rightSidebarCollapsed={input.rightSidebarCollapsed}
          showMessage={showMessage}
          openExternalLink={input.openExternalLink}
          searchState={search}
          comparison={{ baseCommit: comparison.baseCommit, loading: comparison.loading, choose: comparison.chooseFromHistory, clearBase: comparison.clearBase }}
          actions={{
            commitAction,
            cherryPick: commitActions.canRewrite ? commitActions.cherryPick : undefined,
            resetToCommit: commitActions.canRewrite ? commitActions.resetToCommit : undefined,
            revert: commitActions.revert,
            ...input.commitMenu,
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
            state={detailState}
            history={input.history}
            status={status}
            branches={input.branches}
            remotes={input.remotes}
            dataLoading={input.dataLoading}
            compactFileTreePaths={input.compactFileTreePaths}
            commitAction={commitAction}
            onCommitActionChange={setEditing}
            onRevert={commitActions.revert}
            reloadRepository={(options) => reloadRepository(root, options)}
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
        {detailState.commitDiff && (
          <ErrorBoundary area="commit-diff">
            <CommitDiffModal state={detailState} openExternalLink={input.openExternalLink} />
          </ErrorBoundary>
        )}
        {comparisonOpen && comparison.labels && (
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
