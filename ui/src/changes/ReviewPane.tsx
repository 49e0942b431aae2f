import { IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState } from "react";
import { useKeptScroll } from "./useKeptScroll";
import { DiffLoading, LocalDiffViewer, type FileDiff, type HunkBlock, type LocalPart } from "../diff";
import { errorMessage } from "../shared/backend";
import { diffClient } from "../shared/backend/clients";
import type { ShowMessage } from "../shared/notify";
import { hunkAt, type HunkAction } from "./hunkAction";
import type { HunkPatch } from "./patch/hunks";
import { MascotPeek } from "../shared/mascot";

export interface ReviewTarget {
  path: string;
  oldPath: string | null;
  side: LocalPart;
}

export interface ReviewPaneProps {
  repoPath: string;
  target: ReviewTarget | null;
  /** Bumped by the panel to read the diff again. */
  reloadKey: number;
  busy: boolean;
  clean: boolean;
  onClose: () => void;
  onShowHistory: () => void;
  showMessage: ShowMessage;
  onOpenLink?: (url: string, label: string) => void;
  /** `selected` is empty for the whole hunk. */
  onHunkAction: (action: HunkAction, target: ReviewTarget, hunk: HunkPatch, selected: ReadonlySet<number>) => void;
}

const STEPS = ["Revisa los cambios", "Prepara lo que quieres incluir", "Escribe el mensaje y crea el commit"];

function EmptyReview({ clean, onShowHistory }: { clean: boolean; onShowHistory: () => void }) {
  return (
    <div className="review-empty">
      <MascotPeek mood={clean ? "clean" : "pending"} className="review-empty-peek" />
      {clean ? (
        <>
          <h3>Todo está guardado</h3>
          <p>Tu carpeta de trabajo está limpia. Puedes volver al historial para explorar tus commits.</p>
          <button type="button" onClick={onShowHistory}>
            Ver historial
          </button>
        </>
      ) : (
        <>
          <h3>Selecciona un archivo</h3>
          <p>Compara sus cambios aquí, prepara el archivo completo o elige líneas específicas.</p>
        </>
      )}
      <ol className="review-steps">
        {STEPS.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
    </div>
  );
}

/** What the view says in the review's place while the terminal leaves it too little height. */
const HIDDEN_REVIEW_NOTE = "La revisión está oculta: cierra o reduce la terminal para verla.";

/** The changes view's review of one file: the local diff viewer with its hunk and line actions. */
export function ReviewPane(props: ReviewPaneProps) {
  const { repoPath, target, reloadKey, showMessage } = props;
  const [diff, setDiff] = useState<FileDiff | null>(null);
  const [failed, setFailed] = useState(false);
  const [part, setPart] = useState<LocalPart>("unstaged");
  const [retry, setRetry] = useState(0);
  const request = useRef(0);
  const keptScroll = useKeptScroll(target ? `${target.path}\u0000${part}` : null, diff);

  useEffect(() => {
    const id = ++request.current;
    if (!target) return;
    setFailed(false);
    setPart(target.side);
    // A reload of the same file keeps it on screen until the new text arrives.
    setDiff((current) => (current && current.path === target.path ? current : null));
    diffClient.fileDiff(repoPath, target.path, target.oldPath).then(
      (value) => {
        if (id === request.current) setDiff(value);
      },
      (error) => {
        if (id !== request.current) return;
        setDiff(null);
        setFailed(true);
        showMessage(errorMessage(error), "error");
      },
    );
  }, [repoPath, target, reloadKey, retry, showMessage]);

  if (!target) return <EmptyReview clean={props.clean} onShowHistory={props.onShowHistory} />;

  // The viewer hands over its own reading of a hunk; the patch is built from
  // the diff text as Git wrote it, so CRs and end-of-file markers stay.
  const act = (action: HunkAction, shown: LocalPart, block: HunkBlock, lines: ReadonlySet<number> | undefined) => {
    if (!diff) return;
    const hunk = hunkAt(diff, shown, block.position);
    if (hunk) props.onHunkAction(action, { ...target, side: shown }, hunk, lines ?? new Set());
  };

  return (
    <>
      {/* Shown instead of the review when the terminal leaves it too little height (see changes.css). */}
      <p className="review-hidden" role="note">
        {HIDDEN_REVIEW_NOTE}
      </p>
      <section className="review-pane" aria-label={`Revisión de ${target.path}`} ref={keptScroll.ref} onScrollCapture={keptScroll.onScroll}>
        <header className="review-header">
          <strong title={target.path}>{target.path}</strong>
          <button type="button" className="icon-button" aria-label="Cerrar revisión" onClick={props.onClose}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        {failed ? (
          <div className="review-error" role="alert">
            <p>No se pudo cargar este archivo</p>
            <button type="button" onClick={() => setRetry((value) => value + 1)}>
              Volver a intentar
            </button>
          </div>
        ) : diff === null ? (
          <DiffLoading />
        ) : (
          <LocalDiffViewer
            diff={diff}
            repoPath={repoPath}
            view={part}
            onViewChange={setPart}
            onHunkAction={(block, shown, lines) => act(shown === "staged" ? "unstage" : "stage", shown, block, lines)}
            onHunkDiscard={(block, lines) => act("discard", "unstaged", block, lines)}
            onOpenLink={props.onOpenLink}
            isHunkActionBusy={props.busy}
          />
        )}
      </section>
    </>
  );
}
