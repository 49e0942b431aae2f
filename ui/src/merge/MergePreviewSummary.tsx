import type { BackendError } from "../shared/backend";
import type { MergePreview } from "../shared/backend/clients";
import { previewSummaryText } from "./mergeText";

export interface MergePreviewSummaryProps {
  source: string;
  target: string;
  preview: MergePreview | null;
  loading: boolean;
  error: BackendError | null;
}

/** The route of the merge and what the preview says about it. */
export function MergePreviewSummary({ source, target, preview, loading, error }: MergePreviewSummaryProps) {
  const summary = previewSummaryText(source, target, preview, loading, error);
  const tone = error !== null || (preview && !preview.canMerge) ? "is-warning" : loading ? "is-loading" : "";
  return (
    <section className={`merge-preview ${tone}`.trim()} aria-live="polite" data-testid="merge-preview">
      <p className="merge-route">
        <code>{source || "—"}</code>
        <span className="merge-route-arrow">→</span>
        <code>{target || "—"}</code>
      </p>
      <p className="merge-preview-title">{summary.title}</p>
      {summary.lines.map((line) => (
        <p key={line} className="merge-preview-line">
          {line}
        </p>
      ))}
    </section>
  );
}
