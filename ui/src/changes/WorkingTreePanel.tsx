import { useMemo, useRef, useState, type ReactNode } from "react";
import { BackendGateway, errorMessage } from "../shared/backend";
import type { ShowProgress } from "../shared/notify";
import type { RepositoryStatus, StatusEntry } from "../shared/repository";
import { buildFileTree, isStaged, workingTreeSplit } from "./fileLists";
import { FileTreeList } from "./FileTreeList";

export interface WorkingTreePanelProps {
  status: RepositoryStatus;
  compactPaths?: boolean;
  showProgress: ShowProgress;
  reloadRepository: (options?: { selectHead?: boolean }) => Promise<unknown>;
  /** Opens the file's diff in the review. */
  onOpenDiff: (entry: StatusEntry, side: "staged" | "unstaged") => void;
  commitBox?: ReactNode;
}

/** The history view's panel of uncommitted changes: each file listed once. */
export function WorkingTreePanel(props: WorkingTreePanelProps) {
  const { status, showProgress, reloadRepository } = props;
  const { staged, other } = useMemo(() => workingTreeSplit(status.files), [status.files]);
  const [busy, setBusy] = useState<string | null>(null);
  const running = useRef(false);
  const count = status.files.length;

  const guarded = async (key: string, work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(key);
    try {
      await work();
    } finally {
      running.current = false;
      setBusy(null);
    }
  };

  const toggle = (entry: StatusEntry) =>
    guarded(entry.path, async () => {
      const staging = !isStaged(entry);
      const progress = showProgress(staging ? "Preparando cambio…" : "Quitando del stage…", entry.path);
      try {
        if (staging) await BackendGateway.stageFile(status.root, entry.path, entry.oldPath);
        else await BackendGateway.unstageFile(status.root, entry.path, entry.oldPath);
        progress.success(staging ? "Cambio preparado para commit." : "Cambio retirado del stage.");
        await reloadRepository();
      } catch (error) {
        progress.error(errorMessage(error));
      }
    });

  const stageAll = () =>
    guarded("stage-all", async () => {
      const unstaged = other;
      const progress = showProgress("Preparando cambios…", `${unstaged.length} archivos en proceso.`);
      try {
        for (const entry of unstaged) await BackendGateway.stageFile(status.root, entry.path, entry.oldPath);
        progress.success("Todos los cambios compatibles están preparados.");
      } catch (error) {
        progress.error(errorMessage(error));
      }
      await reloadRepository().catch(() => undefined);
    });

  const unstageAll = () =>
    guarded("unstage-all", async () => {
      const progress = showProgress("Quitando cambios del stage…", `${staged.length} archivos en proceso.`);
      try {
        await BackendGateway.unstageAllFiles(status.root);
        progress.success("Los cambios siguen en tu carpeta, pero ya no se incluirán en este commit.");
      } catch (error) {
        progress.error(errorMessage(error));
      }
      await reloadRepository().catch(() => undefined);
    });

  const action = (entry: StatusEntry) => (
    <button type="button" disabled={busy !== null} onClick={() => void toggle(entry)}>
      {busy === entry.path || busy === "stage-all" || busy === "unstage-all" ? "…" : isStaged(entry) ? "Quitar" : "Preparar"}
    </button>
  );

  return (
    <section className="working-tree-panel" aria-labelledby="working-tree-title">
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
        <FileTreeList label="Preparados" nodes={buildFileTree(staged, props.compactPaths)} renderActions={action} onOpen={(entry) => props.onOpenDiff(entry, "staged")} />
      )}
      <h4>Sin preparar</h4>
      {other.length === 0 ? (
        <p className="changes-empty">No hay cambios sin preparar.</p>
      ) : (
        <FileTreeList label="Sin preparar" nodes={buildFileTree(other, props.compactPaths)} renderActions={action} onOpen={(entry) => props.onOpenDiff(entry, "unstaged")} />
      )}
    </section>
  );
}
