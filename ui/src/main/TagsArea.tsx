// The tags of the active repository in the frame: the sidebar section's
// rows, the workspace's Tags view and the tag dialog, with the selection a
// branch or commit menu opens the dialog with. Tag actions read again only
// the tag list and the history, whose rows carry the tags as labels.

import { createElement, useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import type { GitTag } from "../shared/backend/clients/tags";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { GitRemote, HistoryEntry, RepositoryStatus } from "../shared/repository";
import type { ReloadOptions } from "../session";
import { TagDialog, TagSidebarList, TagsView, type TagMode, type TagSelection } from "../tags";

export interface TagsAreaInput {
  status: RepositoryStatus | null;
  tags: readonly GitTag[];
  remotes: readonly GitRemote[];
  history: readonly HistoryEntry[];
  firstLoad: boolean;
  dataLoading: boolean;
  /** A fetch, pull or push runs. */
  syncRunning: boolean;
  /** The tag dialog is the window's overlay. */
  dialogOpen: boolean;
  openDialog: () => void;
  closeDialog: () => void;
  /** Shows the history view with that commit selected. */
  goToCommit: (hash: string) => void;
  /** Opens the creation of a remote. */
  configureRemote: () => void;
  reloadRepository: (root: string, options: ReloadOptions) => Promise<RepositoryStatus>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** The window's tag push, sharing the running synchronisation, and its marker. */
  pushTag?: (tag: { name: string; shortHash: string }, remote: string, report?: ShowMessage) => Promise<void>;
  pushMarker?: string | null;
}

export interface TagsArea {
  sidebarRows: ReactNode;
  view: ReactNode;
  dialog: ReactNode;
  /** Opens the tag dialog on a branch's tip or a commit ("Crear tag ligero/anotado aquí"), or on HEAD. */
  openTagDialog: (selection: TagSelection, mode?: TagMode) => void;
}

export function useTagsArea(input: TagsAreaInput): TagsArea {
  const { status, dialogOpen, openDialog, reloadRepository } = input;
  const [request, setRequest] = useState<{ selection: TagSelection; mode: TagMode; opening: number }>({ selection: null, mode: "annotated", opening: 0 });
  const root = status?.root ?? "";

  // The selection lives only while the dialog is open.
  useEffect(() => {
    if (!dialogOpen) setRequest((was) => (was.selection === null && was.mode === "annotated" ? was : { selection: null, mode: "annotated", opening: was.opening }));
  }, [dialogOpen]);

  const openTagDialog = useCallback(
    (selection: TagSelection, mode: TagMode = "annotated") => {
      setRequest((was) => ({ selection, mode: selection ? mode : "annotated", opening: was.opening + 1 }));
      openDialog();
    },
    [openDialog],
  );

  const reloadTags = useCallback(() => reloadRepository(root, { operation: "Tags", lists: ["tags", "history"] }), [reloadRepository, root]);
  const hashes = useMemo(() => new Set(input.history.map((entry) => entry.hash)), [input.history]);

  if (!status) return { sidebarRows: null, view: null, dialog: null, openTagDialog };

  const shared = {
    repoPath: root,
    tags: input.tags,
    remotes: input.remotes,
    firstLoad: input.firstLoad,
    loading: input.dataLoading,
    syncRunning: input.syncRunning,
    showMessage: input.showMessage,
    showProgress: input.showProgress,
    reloadTags,
    pushTag: input.pushTag,
    pushMarker: input.pushMarker,
    onConfigureRemote: input.configureRemote,
    hasCommit: (hash: string) => hashes.has(hash),
    onGoToCommit: (hash: string) => {
      input.closeDialog();
      input.goToCommit(hash);
    },
  };

  return {
    sidebarRows: createElement(TagSidebarList, shared),
    view: (
      <ErrorBoundary area="tags">
        <TagsView key={root} {...shared} branchText={status.branch} />
      </ErrorBoundary>
    ),
    dialog: dialogOpen ? (
      <ErrorBoundary area="tag-dialog">
        <TagDialog
          key={`${root}:${request.opening}`}
          {...shared}
          branchText={status.branch}
          selection={request.selection}
          mode={request.mode}
          onClose={input.closeDialog}
          onClearSelection={() => setRequest((was) => ({ ...was, selection: null, mode: "annotated" }))}
        />
      </ErrorBoundary>
    ) : null,
    openTagDialog,
  };
}
