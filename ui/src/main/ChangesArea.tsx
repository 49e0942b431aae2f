// The working tree of the active repository in the frame's slots: the
// changes panel with its commit box, the history's panel of uncommitted
// changes (same commit box), the Stashes view, the conflict dialog above the
// workspace, and the identity section of the settings.

import { useMemo, type ReactNode } from "react";
import { ChangesPanel, LocalDiffWindow, WorkingTreePanel } from "../changes";
import { CommitBox } from "../commit-box";
import { ConflictDialog } from "../conflicts";
import { CommitIdentitySettings } from "../identity";
import { useLocalFileDiff } from "../diff";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import type { OpenExternalLink } from "../shared/links";
import { repositoryCommitProvider } from "../shared/identity/commitIdentity";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { GitBranch, GitRemote, RepositoryStatus } from "../shared/repository";
import { HEAD_LISTS, type ReloadOptions, type RepositoryData } from "../session";
import { StashesView } from "../stashes";

export interface ChangesAreaInput {
  status: RepositoryStatus | null;
  branches: readonly GitBranch[];
  remotes: readonly GitRemote[];
  stashes: RepositoryData["stashes"];
  /** The lists are being read. */
  dataLoading: boolean;
  compactFileTreePaths: boolean;
  commitAndPushByDefault: boolean;
  settingsOpen: boolean;
  repositoryActionRunning: boolean;
  reloadRepository: (root: string, options: ReloadOptions) => Promise<RepositoryStatus>;
  showHistory: () => void;
  openExternalLink: OpenExternalLink;
  openProfiles: () => void;
  openIntegrations: () => void;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** The conflicted file in the conflict editor, and its setter (null closes the editor). */
  conflictPath: string | null;
  setConflictPath: (path: string | null) => void;
  /** The conflict notice's buttons: open the merge or rebase dialog in resolve mode. */
  onOpenMergeResolution?: () => void;
  onOpenRebaseResolution?: () => void;
}

export function useChangesArea(input: ChangesAreaInput): {
  changes: ReactNode;
  workingTreePanel: ReactNode;
  /** Closes the working-tree diff window and drops its pending answer. */
  closeLocalDiff: () => void;
  stashes: ReactNode;
  overlays: ReactNode;
  identitySettings: ReactNode;
} {
  const { status, showMessage, showProgress, conflictPath, setConflictPath } = input;
  // A file of the history's panel of uncommitted changes, shown in the diff window.
  const local = useLocalFileDiff(status?.root ?? null, showMessage);
  const openLink = (url: string, label: string) => void input.openExternalLink(url, label);
  const provider = useMemo(() => repositoryCommitProvider(input.branches, input.remotes), [input.branches, input.remotes]);
  const root = status?.root ?? "";
  // Work-tree actions read the status again; those that move HEAD also the commits and branches.
  const reload = (options?: { selectHead?: boolean }) =>
    input.reloadRepository(root, { operation: "Cambios", selectHead: options?.selectHead, lists: options?.selectHead ? HEAD_LISTS : [] });
  const reloadStashes = () => input.reloadRepository(root, { operation: "Cambios", lists: ["stashes"] });
  const conflicts = useMemo(() => status?.files.filter((file) => file.kind === "conflict") ?? [], [status]);

  const identitySettings = (
    <ErrorBoundary area="identity">
      <CommitIdentitySettings activeProvider={status ? provider : null} onManageIntegrations={input.openIntegrations} />
    </ErrorBoundary>
  );

  if (!status) {
    return {
      changes: null,
      workingTreePanel: null,
      closeLocalDiff: local.closeLocalFileDiff,
      stashes: null,
      overlays: null,
      identitySettings,
    };
  }

  const commitBox = (
    <ErrorBoundary area="commit-box">
      <CommitBox
        status={status}
        branches={input.branches}
        remotes={input.remotes}
        pushAfterCommit={input.commitAndPushByDefault}
        identityPaused={input.settingsOpen}
        showMessage={showMessage}
        showProgress={showProgress}
        reloadRepository={reload}
        onOpenProfiles={input.openProfiles}
      />
    </ErrorBoundary>
  );

  return {
    changes: (
      <ErrorBoundary area="changes">
        <ChangesPanel
          key={root}
          status={status}
          compactPaths={input.compactFileTreePaths}
          repositoryActionRunning={input.repositoryActionRunning}
          showMessage={showMessage}
          showProgress={showProgress}
          reloadRepository={reload}
          onShowHistory={input.showHistory}
          onResolveConflict={setConflictPath}
          commitBox={commitBox}
          onOpenLink={openLink}
          onOpenMergeResolution={input.onOpenMergeResolution}
          onOpenRebaseResolution={input.onOpenRebaseResolution}
        />
      </ErrorBoundary>
    ),
    workingTreePanel: (
      <ErrorBoundary area="working-tree">
        <WorkingTreePanel
          key={root}
          status={status}
          compactPaths={input.compactFileTreePaths}
          showProgress={showProgress}
          reloadRepository={reload}
          onOpenDiff={(entry, side) => void local.openLocalFileDiff(entry, root, side)}
          commitBox={commitBox}
        />
      </ErrorBoundary>
    ),
    stashes: (
      <ErrorBoundary area="stashes">
        <StashesView
          key={root}
          repoPath={root}
          stashes={input.stashes}
          loading={input.dataLoading}
          repositoryActionRunning={input.repositoryActionRunning}
          showProgress={showProgress}
          reloadRepository={reloadStashes}
        />
      </ErrorBoundary>
    ),
    overlays: (
      <>
        {conflictPath !== null && (
          <ErrorBoundary area="conflicts">
            <ConflictDialog
              repoPath={root}
              path={conflictPath}
              files={conflicts}
              showMessage={showMessage}
              showProgress={showProgress}
              refresh={() => reload()}
              onClose={() => setConflictPath(null)}
            />
          </ErrorBoundary>
        )}
        {local.file && (
          <ErrorBoundary area="diff">
            <LocalDiffWindow
              local={local}
              showMessage={showMessage}
              showProgress={showProgress}
              reloadRepository={() => reload()}
              onOpenLink={openLink}
            />
          </ErrorBoundary>
        )}
      </>
    ),
    closeLocalDiff: local.closeLocalFileDiff,
    identitySettings,
  };
}
