import { useCallback, useMemo, useState, type ReactNode } from "react";
import { useConfirmAction } from "../shared/confirm";
import type { ShowProgress } from "../shared/notify";
import type { RepositoryStatus, StatusEntry } from "../shared/repository";
import { buildFileTree, workingTreeSplit } from "./fileLists";
import { FileTreeList } from "./FileTreeList";
import { moveFile, stageAllFiles, unstageAllFiles, useExclusive } from "./fileMoves";

export interface WorkingTreePanelProps {
  status: RepositoryStatus;
  compactPaths?: boolean;
  showProgress: ShowProgress;
  reloadRepository: (options?: { selectHead?: boolean }) => Promise<unknown>;
  /** Opens the file's diff in the review. */
  onOpenDiff: (entry: StatusEntry, side: "staged" | "unstaged") => void;
  commitBox?: ReactNode;
}

/** The nearest ancestor of `element` that scrolls its content vertically, if any. */
function scrollAreaOf(element: HTMLElement): HTMLElement | undefined {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return undefined;
}

/**
 * The history view's panel of uncommitted changes: the staged files, and the files with
 * something left to stage (a file with both kinds of change in each list).
 */
export function WorkingTreePanel(props: WorkingTreePanelProps) {
  const { status, showProgress, reloadRepository } = props;
  const { staged, other } = useMemo(() => workingTreeSplit(status.files), [status.files]);
  const [busy, setBusy] = useState<string | null>(null);
  const confirm = useConfirmAction();
  const exclusive = useExclusive();
  const stagedTree = useMemo(() => buildFileTree(staged, props.compactPaths), [staged, props.compactPaths]);
  const otherTree = useMemo(() => buildFileTree(other, props.compactPaths), [other, props.compactPaths]);
  const count = status.files.length;
  // The panel scrolls with the sidebar around it: long lists mount only the rows near its
  // scrolled-to part, as the changes view's lists do.
  const [scrollArea, setScrollArea] = useState<HTMLElement | undefined>(undefined);
  const panel = useCallback((node: HTMLElement | null) => setScrollArea(node ? scrollAreaOf(node) : undefined), []);
  const reloadIgnoringFailure = () => reloadRepository().catch(() => undefined);

  const guarded = (key: string, work: () => Promise<void>) =>
    exclusive(async () => {
      setBusy(key);
      try {
        await work();
      } finally {
        setBusy(null);
      }
    });

  // A row of the staged list unstages its file; a row of the other list stages what is left.
  const move = (entry: StatusEntry, direction: "stage" | "unstage") =>
    guarded(entry.path, () => moveFile(showProgress, confirm, status.root, entry, direction, reloadRepository));

  const stageAll = () =>
    guarded("stage-all", async () => {
      await stageAllFiles(showProgress, status.root, other);
      await reloadIgnoringFailure();
    });

  const unstageAll = () =>
    guarded("unstage-all", async () => {
      await unstageAllFiles(showProgress, status.root, staged.length);
      await reloadIgnoringFailure();
    });

  const action = (direction: "stage" | "unstage") => (entry: StatusEntry) => (
    <button type="button" disabled={busy !== null} onClick={() => void move(entry, direction)}>
      {busy === entry.path || busy === "stage-all" || busy === "unstage-all" ? "…" : direction === "unstage" ? "Quitar" : "Preparar"}
    </button>
  );

  return (
    <section ref={panel} className="working-tree-panel" aria-labelledby="working-tree-title">
      <header>
        <span className="settings-eyebrow">CAMBIOS SIN COMMIT</span>
        <span className="changes-count">{count === 1 ? "1 archivo" : `${count} archivos`}</span>
        <h3 id="working-tree-title">Working tree</h3>
        <div className="working-tree-bulk">
          <button type="button" disabled={other.length === 0 || busy !== null} onClick={() => void stageAll()}>
            {busy === "stage-all" ? "Preparando…" : "Preparar todo"}
          </button>
          <button type="button" disabled={staged.length === 0 || busy !== null} onClick={() => void unstageAll()}>
            {busy === "unstage-all" ? "Quitando…" : "Quitar todo"}
          </button>
        </div>
      </header>
      {props.commitBox}
      <h4>Preparados</h4>
      {staged.length === 0 ? (
        <p className="changes-empty">Prepara archivos para incluirlos en el commit.</p>
      ) : (
        <FileTreeList label="Preparados" nodes={stagedTree} renderActions={action("unstage")} onOpen={(entry) => props.onOpenDiff(entry, "staged")} scrollElement={scrollArea} />
      )}
      <h4>Sin preparar</h4>
      {other.length === 0 ? (
        <p className="changes-empty">No hay cambios sin preparar.</p>
      ) : (
        <FileTreeList label="Sin preparar" nodes={otherTree} renderActions={action("stage")} onOpen={(entry) => props.onOpenDiff(entry, "unstaged")} scrollElement={scrollArea} />
      )}
    </section>
  );
}
