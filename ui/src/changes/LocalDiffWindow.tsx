import { useState } from "react";
import { DiffLoading, DiffModal, LocalDiffViewer, type HunkBlock, type LocalPart, type useLocalFileDiff } from "../diff";
import { useConfirmAction } from "../shared/confirm";
import { useDialogNotices } from "../shared/dialogFailure";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import { hunkAt, runHunkAction, type HunkAction } from "./hunkAction";

export interface LocalDiffWindowProps {
  /** The loader's state and operations, kept by the host. */
  local: ReturnType<typeof useLocalFileDiff>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** Re-reads the repository after a hunk action. */
  reloadRepository: () => Promise<unknown>;
  onOpenLink?: (url: string, label: string) => void;
}

/** One working-tree file's change in the diff window, with the hunk and line actions. */
export function LocalDiffWindow({ local, showMessage, showProgress, reloadRepository, onOpenLink }: LocalDiffWindowProps) {
  const confirm = useConfirmAction();
  const [busy, setBusy] = useState(false);
  // A hunk or lines the window could not stage, unstage or discard: it says why over the diff.
  const notices = useDialogNotices(local.file !== null, showMessage, showProgress);
  const { file, repoPath, diff, part } = local;
  if (!file || !repoPath) return null;

  const act = (action: HunkAction, shown: LocalPart, block: HunkBlock, lines: ReadonlySet<number> | undefined) => {
    if (!diff || busy) return;
    const hunk = hunkAt(diff, shown, block.position);
    if (!hunk) return;
    const request = { action, repoPath, path: file.path, oldPath: file.oldPath, hunk, selected: lines ?? new Set<number>() };
    void runHunkAction({ confirm, showMessage: notices.showMessage, showProgress: notices.showProgress, setBusy }, request, async () => {
      await reloadRepository().catch(() => undefined);
      await local.openLocalFileDiff(file, repoPath, shown);
    });
  };

  return (
    <DiffModal eyebrow="Revisión de cambios locales" path={file.path} onClose={local.closeLocalFileDiff} failure={notices.notice}>
      {local.loading && !diff ? (
        <DiffLoading />
      ) : !diff ? (
        <p className="diff-empty" role="alert">
          No se pudo cargar la diferencia.
        </p>
      ) : (
        <LocalDiffViewer
          diff={diff}
          repoPath={repoPath}
          view={part}
          onViewChange={local.setPart}
          onHunkAction={(block, shown, lines) => act(shown === "staged" ? "unstage" : "stage", shown, block, lines)}
          onHunkDiscard={(block, lines) => act("discard", "unstaged", block, lines)}
          onOpenLink={onOpenLink}
          isHunkActionBusy={busy}
        />
      )}
    </DiffModal>
  );
}
