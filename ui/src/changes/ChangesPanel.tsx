import { IconSearch } from "@tabler/icons-react";
import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import { errorMessage, presentFailure } from "../shared/backend";
import { repositoryClient, workingTreeClient } from "../shared/backend/clients";
import { useConfirmAction } from "../shared/confirm";
import { ContextMenu, type ContextMenuItem } from "../shared/menu/ContextMenu";
import { failureOptions, type ShowMessage, type ShowProgress } from "../shared/notify";
import { operationInProgress, type RepositoryStatus, type StatusEntry } from "../shared/repository";
import { ConflictAlert } from "./ConflictAlert";
import {
  buildFileTree,
  entriesInFolder,
  matchesSearch,
  stagedEntries,
  unstagedEntries,
  type FolderNode,
} from "./fileLists";
import { FileTreeList, type FileTreeListProps } from "./FileTreeList";
import { moveFile, stageAllFiles, unstageAllFiles, useExclusive, type MoveDirection } from "./fileMoves";
import type { HunkPatch } from "./patch/hunks";
import { runHunkAction, type HunkAction } from "./hunkAction";
import { ReviewPane, type ReviewTarget } from "./ReviewPane";
import { reviewPlaceAfter } from "./reviewPlace";
import { useRowMoveAnimation } from "./useRowMoveAnimation";
import { counted } from "../shared/plural";

export interface ChangesPanelProps {
  status: RepositoryStatus;
  /** The workspace preference that merges single-folder chains. */
  compactPaths?: boolean;
  /** Where hunk actions run when not the open repository (an operation's worktree). */
  hunkRepoPath?: string;
  /** Another repository action runs (sync, history, merge…). */
  repositoryActionRunning?: boolean;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** Re-reads the repository and its lists; answers the new status. */
  reloadRepository: (options?: { selectHead?: boolean }) => Promise<RepositoryStatus>;
  /** Refreshes the state of the operation whose worktree hunk actions ran in. */
  refreshOperation?: () => Promise<unknown>;
  onShowHistory: () => void;
  onResolveConflict: (path: string) => void;
  onOpenMergeResolution?: () => void;
  onOpenRebaseResolution?: () => void;
  /** The commit box, drawn under the lists. */
  commitBox?: ReactNode;
  /** Opens a link of a rendered Markdown file. */
  onOpenLink?: (url: string, label: string) => void;
}

type Menu =
  | { kind: "file"; entry: StatusEntry; list: "staged" | "unstaged"; x: number; y: number }
  | { kind: "folder"; folder: FolderNode; list: "staged" | "unstaged"; x: number; y: number };

type FolderAction = "stage" | "unstage" | "discard" | "stash";

const FOLDER_TEXTS: Record<FolderAction, { progress: string; success: string }> = {
  stage: { progress: "Preparando carpeta…", success: "Carpeta preparada para commit." },
  unstage: { progress: "Quitando carpeta de preparados…", success: "Carpeta retirada de preparados." },
  discard: { progress: "Descartando cambios…", success: "Cambios de la carpeta descartados." },
  stash: { progress: "Guardando carpeta en stash…", success: "Cambios de la carpeta guardados en stash." },
};

/** The working-tree lists, their file, folder and bulk actions, and the review pane. */
export function ChangesPanel(props: ChangesPanelProps) {
  const { status } = props;
  const root = status.root;
  const confirm = useConfirmAction();
  const [search, setSearch] = useState("");
  const [busyPath, setBusyPath] = useState<string | null>(null);
  const [bulk, setBulk] = useState<"stage" | "unstage" | "folder" | null>(null);
  const [hunkBusy, setHunkBusy] = useState(false);
  const [review, setReview] = useState<ReviewTarget | null>(null);
  const [reviewKey, setReviewKey] = useState(0);
  const [menu, setMenu] = useState<Menu | null>(null);
  // The box both lists scroll in: long lists mount only the rows near its scrolled-to part.
  const [column, setColumn] = useState<HTMLDivElement | null>(null);
  const panel = useRef<HTMLDivElement>(null);
  const captureMove = useRowMoveAnimation(panel, '[data-list="unstaged"]', '[data-list="staged"]', status.files);

  const staged = useMemo(() => stagedEntries(status.files), [status.files]);
  const unstaged = useMemo(() => unstagedEntries(status.files), [status.files]);
  const shownStaged = useMemo(() => staged.filter((entry) => matchesSearch(entry, search)), [staged, search]);
  const shownUnstaged = useMemo(() => unstaged.filter((entry) => matchesSearch(entry, search)), [unstaged, search]);
  const stagedTree = useMemo(() => buildFileTree(shownStaged, props.compactPaths), [shownStaged, props.compactPaths]);
  const unstagedTree = useMemo(() => buildFileTree(shownUnstaged, props.compactPaths), [shownUnstaged, props.compactPaths]);
  const actionRunning = busyPath !== null || bulk !== null || hunkBusy;
  const { showMessage, showProgress, reloadRepository } = props;
  const exclusive = useExclusive();

  const reloadQuietly = useCallback(async (): Promise<RepositoryStatus | null> => {
    try {
      return await reloadRepository();
    } catch (error) {
      showMessage(errorMessage(error), "error");
      return null;
    }
  }, [reloadRepository, showMessage]);

  // After an action the review stays on its file while that file has changes (on the side
  // a whole-file stage or unstage moved it to), else moves to the next file of its list;
  // its diff is read again either way.
  const keepReviewPlace = (before: readonly StatusEntry[], next: RepositoryStatus | null, moved?: { path: string; side: ReviewTarget["side"] }) => {
    if (next === null) return;
    setReview((current) => {
      if (!current) return current;
      const side = moved && moved.path === current.path ? moved.side : undefined;
      return reviewPlaceAfter(current, before, next.files, { side, compactPaths: props.compactPaths });
    });
    setReviewKey((key) => key + 1);
  };

  const move = (entry: StatusEntry, direction: MoveDirection) =>
    exclusive(async () => {
      const before = status.files;
      setBusyPath(entry.path);
      if (direction === "stage") captureMove([entry.path]);
      try {
        await moveFile(showProgress, confirm, root, entry, direction, async () => {
          const next = await reloadRepository();
          keepReviewPlace(before, next, { path: entry.path, side: direction === "stage" ? "staged" : "unstaged" });
        });
      } finally {
        setBusyPath(null);
      }
    });

  const discardFile = (entry: StatusEntry) =>
    exclusive(async () => {
      const untracked = entry.kind === "untracked";
      const accepted = await confirm(
        untracked
          ? {
              title: "Eliminar archivo no rastreado",
              description: `Se eliminará «${entry.path}» de tu carpeta de trabajo.`,
              consequence: "El archivo no está siendo seguido por Git y no podrá recuperarse desde Tarnwick.",
              confirmLabel: "Eliminar archivo",
              intent: "danger",
              preference: "destructive",
            }
          : {
              title: "Descartar cambios del archivo",
              description: `Se restaurará «${entry.path}» al último estado confirmado por Git.`,
              consequence: "Solo se descartan los cambios no preparados; los cambios staged permanecen intactos.",
              confirmLabel: "Descartar cambios",
              intent: "danger",
              preference: "destructive",
            },
      );
      if (!accepted) return;
      setBusyPath(entry.path);
      const progress = showProgress(untracked ? "Eliminando archivo…" : "Descartando cambios…", entry.path);
      try {
        await workingTreeClient.discard(root, entry.path, entry.oldPath, entry.kind);
        progress.success(untracked ? "Archivo eliminado." : "Cambios descartados.");
        keepReviewPlace(status.files, await reloadQuietly());
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      } finally {
        setBusyPath(null);
      }
    });

  const stageAll = () =>
    exclusive(async () => {
      if (unstaged.length === 0) return;
      setBulk("stage");
      captureMove(null);
      await stageAllFiles(showProgress, root, unstaged);
      keepReviewPlace(status.files, await reloadQuietly());
      setBulk(null);
    });

  const unstageAll = () =>
    exclusive(async () => {
      if (staged.length === 0) return;
      setBulk("unstage");
      await unstageAllFiles(showProgress, root, staged.length);
      keepReviewPlace(status.files, await reloadQuietly());
      setBulk(null);
    });

  const hunkAction = (action: HunkAction, target: ReviewTarget, hunk: HunkPatch, selected: ReadonlySet<number>) =>
    exclusive(async () => {
      const request = { action, repoPath: props.hunkRepoPath ?? root, path: target.path, oldPath: target.oldPath, hunk, selected };
      await runHunkAction({ confirm, showMessage, showProgress, setBusy: setHunkBusy }, request, async () => {
        if (props.hunkRepoPath && props.refreshOperation) {
          // The operation's worktree is read apart from this panel's status.
          setReview(null);
          await props.refreshOperation();
        } else {
          keepReviewPlace(status.files, await reloadQuietly());
        }
      });
    });

  const folderAction = (folder: string, action: FolderAction) =>
    exclusive(async () => {
      const inside = entriesInFolder(status.files, folder);
      if (inside.length === 0) return;
      if (action === "discard") {
        const accepted = await confirm({
          title: "Descartar cambios de la carpeta",
          description: `Se descartarán todos los cambios de «${folder}» y sus subcarpetas (${counted(inside.length, "archivo", "archivos")}).`,
          consequence:
            "Incluye los cambios preparados y sin preparar. Los archivos nuevos se eliminarán y no podrán recuperarse desde Tarnwick.",
          confirmLabel: "Descartar cambios",
          intent: "danger",
          preference: "destructive",
        });
        if (!accepted) return;
      }
      setBulk("folder");
      if (action === "stage") captureMove(inside.map((file) => file.path));
      const texts = FOLDER_TEXTS[action];
      const progress = showProgress(texts.progress, folder);
      try {
        await workingTreeClient.changeFolder(root, folder, action);
        keepReviewPlace(status.files, await reloadRepository());
        progress.success(texts.success, folder);
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      } finally {
        setBulk(null);
      }
    });

  const openReview = (entry: StatusEntry, side: ReviewTarget["side"]) => {
    setReview({ path: entry.path, oldPath: entry.oldPath, side });
  };

  const copyPath = (path: string) => {
    void navigator.clipboard?.writeText(path).catch(() => undefined);
  };

  const openFile = (path: string, showInFolder: boolean, failure: string) => {
    repositoryClient.openFile(root, path, showInFolder).catch((error) => {
      const shown = presentFailure(error);
      showMessage(failure, "error", shown.text, undefined, shown.detail === undefined ? undefined : { details: shown.detail });
    });
  };

  const rowBusy = (entry: StatusEntry) => busyPath === entry.path || bulk !== null;

  const unstagedActions = (entry: StatusEntry) => {
    const busy = rowBusy(entry);
    const disabled = actionRunning;
    const untracked = entry.kind === "untracked";
    return (
      <>
        <button type="button" disabled={disabled} onClick={() => void move(entry, "stage")}>
          {busy ? "…" : "Preparar"}
        </button>
        <button
          type="button"
          disabled={disabled}
          title={untracked ? "Eliminar archivo no rastreado" : "Descartar cambios de este archivo"}
          onClick={() => void discardFile(entry)}
        >
          {busy ? "…" : untracked ? "Eliminar" : "Descartar"}
        </button>
      </>
    );
  };

  const stagedActions = (entry: StatusEntry) => (
    <button type="button" disabled={actionRunning} onClick={() => void move(entry, "unstage")}>
      {rowBusy(entry) ? "…" : "Quitar"}
    </button>
  );

  const menuItems = (current: Menu): ContextMenuItem[] => {
    if (current.kind === "file") {
      const { entry, list } = current;
      const items: ContextMenuItem[] = [
        { label: "Abrir diff", action: () => openReview(entry, list) },
        { label: "Abrir archivo", disabled: entry.worktreeStatus === "D", action: () => openFile(entry.path, false, "No se pudo abrir el archivo local.") },
        { label: "Mostrar en carpeta", action: () => openFile(entry.path, true, "No se pudo mostrar el archivo en su carpeta.") },
        { label: "Copiar ruta", action: () => copyPath(entry.path) },
        list === "staged"
          ? { label: "Quitar del stage", disabled: actionRunning, action: () => void move(entry, "unstage") }
          : { label: "Preparar cambio", disabled: actionRunning, action: () => void move(entry, "stage") },
      ];
      if (list === "unstaged") {
        items.push({
          label: entry.kind === "untracked" ? "Eliminar archivo" : "Descartar cambios",
          danger: true,
          disabled: actionRunning,
          action: () => void discardFile(entry),
        });
      }
      return items;
    }
    const { folder, list } = current;
    const blocked = actionRunning || props.repositoryActionRunning === true;
    const operation = operationInProgress(status);
    return [
      list === "unstaged"
        ? { label: "Preparar carpeta", disabled: blocked, action: () => void folderAction(folder.path, "stage") }
        : { label: "Quitar carpeta de preparados", disabled: blocked, action: () => void folderAction(folder.path, "unstage") },
      { label: "Descartar todos los cambios de la carpeta", danger: true, disabled: blocked, action: () => void folderAction(folder.path, "discard") },
      { label: "Guardar carpeta en stash", disabled: blocked || operation, action: () => void folderAction(folder.path, "stash") },
      { label: "Abrir carpeta", separatorBefore: true, action: () => openFile(folder.path, true, "No se pudo abrir la carpeta local.") },
      { label: "Copiar ruta", action: () => copyPath(folder.path) },
    ];
  };

  const searching = search.trim() !== "";
  const nothingChanged = staged.length === 0 && unstaged.length === 0;

  return (
    <div className="changes-panel" ref={panel} data-tour="changes-view">
      <div className="changes-column">
        <div className="changes-lists" ref={setColumn}>
          <ConflictAlert
            status={status}
            compactPaths={props.compactPaths}
            busyPath={busyPath}
            disabled={actionRunning}
            showProgress={showProgress}
            reloadRepository={reloadRepository}
            onDiff={(entry) => openReview(entry, "unstaged")}
            onResolve={props.onResolveConflict}
            onStageResolved={(entry) => void move(entry, "stage")}
            onShowHistory={props.onShowHistory}
            onOpenMergeResolution={props.onOpenMergeResolution}
            onOpenRebaseResolution={props.onOpenRebaseResolution}
          />
          <label className="changes-search">
            <IconSearch size={14} aria-hidden="true" />
            <input
              type="search"
              placeholder="Buscar archivo…"
              aria-label="Buscar archivo"
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
          </label>

          <ChangeListSection
            list="unstaged"
            title="Sin preparar"
            count={unstaged.length}
            bulkLabel={bulk === "stage" ? "Preparando…" : "Preparar todo"}
            bulkDisabled={unstaged.length === 0 || actionRunning}
            onBulk={() => void stageAll()}
            empty={
              shownUnstaged.length === 0
                ? searching && unstaged.length > 0
                  ? "No hay archivos que coincidan con tu búsqueda."
                  : nothingChanged
                    ? "No hay cambios pendientes."
                    : "No quedan cambios sin preparar."
                : null
            }
            nodes={unstagedTree}
            scrollElement={column}
            selectedPath={review?.side === "unstaged" ? review.path : null}
            renderActions={unstagedActions}
            onOpen={(entry) => openReview(entry, "unstaged")}
            onFileMenu={(entry, x, y) => setMenu({ kind: "file", entry, list: "unstaged", x, y })}
            onFolderMenu={(folder, x, y) => setMenu({ kind: "folder", folder, list: "unstaged", x, y })}
          />

          <ChangeListSection
            list="staged"
            title="Preparados"
            count={staged.length}
            bulkLabel={bulk === "unstage" ? "Quitando…" : "Quitar todo"}
            bulkDisabled={staged.length === 0 || actionRunning}
            onBulk={() => void unstageAll()}
            empty={
              shownStaged.length === 0
                ? searching && staged.length > 0
                  ? "No hay archivos que coincidan con tu búsqueda."
                  : "Prepara archivos para incluirlos en el commit."
                : null
            }
            nodes={stagedTree}
            scrollElement={column}
            selectedPath={review?.side === "staged" ? review.path : null}
            renderActions={stagedActions}
            onOpen={(entry) => openReview(entry, "staged")}
            onFileMenu={(entry, x, y) => setMenu({ kind: "file", entry, list: "staged", x, y })}
            onFolderMenu={(folder, x, y) => setMenu({ kind: "folder", folder, list: "staged", x, y })}
          />
        </div>

        {props.commitBox}
      </div>

      <div className="changes-review">
        <ReviewPane
          repoPath={props.hunkRepoPath ?? root}
          target={review}
          reloadKey={reviewKey}
          busy={hunkBusy}
          clean={status.files.length === 0}
          onClose={() => setReview(null)}
          onShowHistory={props.onShowHistory}
          showMessage={showMessage}
          onOpenLink={props.onOpenLink}
          onHunkAction={(action, target, hunk, selected) => void hunkAction(action, target, hunk, selected)}
        />
      </div>

      {menu && (
        <ContextMenu
          label={menu.kind === "file" ? menu.entry.path : menu.list === "staged" ? "Carpeta preparada" : "Carpeta sin preparar"}
          subtitle={menu.kind === "folder" ? menu.folder.path : undefined}
          x={menu.x}
          y={menu.y}
          items={menuItems(menu)}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
}

interface ChangeListSectionProps extends Omit<FileTreeListProps, "label"> {
  list: "unstaged" | "staged";
  title: string;
  count: number;
  bulkLabel: string;
  bulkDisabled: boolean;
  onBulk: () => void;
  /** The text shown instead of the tree, or null when there are files to show. */
  empty: string | null;
}

/** One of the two file lists: its header with the count and the bulk action, then its tree. */
function ChangeListSection({ list, title, count, bulkLabel, bulkDisabled, onBulk, empty, ...tree }: ChangeListSectionProps) {
  const titleId = `changes-${list}-title`;
  return (
    <section className="changes-list" data-list={list} aria-labelledby={titleId}>
      {/* The tour's card about the changes names both lists: it leaves their headers in sight. */}
      <header data-tour-keep="changes">
        <h3 id={titleId}>{title}</h3>
        <span className="changes-count">{count}</span>
        <button type="button" disabled={bulkDisabled} onClick={onBulk}>
          {bulkLabel}
        </button>
      </header>
      {empty !== null ? <p className="changes-empty">{empty}</p> : <FileTreeList label={title} {...tree} />}
    </section>
  );
}
