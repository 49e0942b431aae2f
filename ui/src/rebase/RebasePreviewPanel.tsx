import type { BackendError } from "../shared/backend";
import type { RebasePreview } from "../shared/backend/clients";
import { previewStatusText, publishedWarning, reapplyLine } from "./messages";

export interface RebasePreviewPanelProps {
  preview: RebasePreview | null;
  loading: boolean;
  error: BackendError | null;
}

/** What the rebase would do with the chosen branches, or why it cannot run. */
export function RebasePreviewPanel({ preview, loading, error }: RebasePreviewPanelProps) {
  if (loading) {
    return (
      <div className="rebase-preview is-loading" role="status" aria-label="Calculando preview">
        <span />
        <span />
        <span />
      </div>
    );
  }
  if (error !== null) {
    return (
      <div className="rebase-preview is-error">
        <strong>No se pudo calcular el preview</strong>
        <p>{error.message}</p>
      </div>
    );
  }
  if (!preview) {
    return (
      <div className="rebase-preview is-empty">
        <p>Selecciona la rama a reescribir y la base para ver el resultado probable.</p>
      </div>
    );
  }
  const text = previewStatusText(preview.status);
  return (
    <div className={`rebase-preview is-${preview.status === "ready" ? "ready" : "blocked"}`} aria-label="Preview del rebase">
      <p className="rebase-route">
        {preview.sourceBranch} sobre {preview.baseBranch}
      </p>
      <strong>{text.title}</strong>
      {preview.status === "ready" ? (
        <>
          <p>{reapplyLine(preview.commitsToReapply)}</p>
          <p>Los hashes de estos commits cambiarán.</p>
        </>
      ) : (
        <p>{text.detail}</p>
      )}
      {preview.publishedCommits > 0 && <p className="rebase-published">{publishedWarning(preview.publishedCommits)}</p>}
    </div>
  );
}
