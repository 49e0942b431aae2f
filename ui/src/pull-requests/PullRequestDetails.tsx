// The selected pull request: its state, description, CI checks and conversation.

import { IconCircleCheck, IconCircleDashed, IconCircleX, IconExternalLink } from "@tabler/icons-react";
import { checkRunIndicator, checkRunLabel, commentPlace, conversationOf, formatDate, pullRequestStateLabel } from "./labels";
import type { ReviewData } from "./useReviewData";

const INDICATORS = { success: IconCircleCheck, failure: IconCircleX, pending: IconCircleDashed };

export function PullRequestDetails({ review, onOpenUrl }: { review: ReviewData; onOpenUrl: (url: string, label: string) => void }) {
  const { details, checks, detailsLoading, warnings } = review;
  if (!details) {
    return (
      <section className="pr-details" aria-label="Detalle del Pull Request seleccionado">
        <p className="pr-muted">{review.listLoading ? "Cargando revisión…" : "Selecciona un Pull Request para ver sus detalles, comentarios y CI."}</p>
      </section>
    );
  }
  const comments = conversationOf(review.conversation, review.reviews);
  const body = (details.body ?? "").trim();
  return (
    <section className="pr-details" aria-label="Detalle del Pull Request seleccionado">
      <p className="pr-muted">
        {pullRequestStateLabel(details)}
        {details.draft ? " · borrador" : ""}
      </p>
      <div className="pr-details-head">
        <h3>{details.title}</h3>
        <button type="button" className="icon-button" aria-label="Abrir Pull Request en GitHub" title="Abrir Pull Request en GitHub" onClick={() => onOpenUrl(details.htmlUrl, `Pull Request #${details.number}`)}>
          <IconExternalLink size={15} aria-hidden="true" />
        </button>
      </div>
      <p className="pr-muted">
        #{details.number} · {details.user.login} · actualizado {formatDate(details.updatedAt)}
      </p>
      <p className="pr-refs">
        <code>{details.head.ref}</code> → <code>{details.base.ref}</code>
      </p>
      <p className="pr-body">{body !== "" ? body : "Este Pull Request no tiene descripción."}</p>

      <h4>
        Checks de CI <span className="pr-count">{checks.length}</span>
      </h4>
      {checks.length === 0 ? (
        <p className="pr-muted">{detailsLoading ? "Cargando checks…" : "No hay checks disponibles para el commit de origen."}</p>
      ) : (
        <ul className="pr-checks">
          {checks.map((run) => {
            const indicator = checkRunIndicator(run);
            const Icon = INDICATORS[indicator];
            return (
              <li key={run.id}>
                <Icon size={15} aria-hidden="true" className={`pr-check is-${indicator}`} />
                <span>{run.name}</span>
                <span className="pr-muted">{checkRunLabel(run)}</span>
                {run.htmlUrl !== null && (
                  <button type="button" className="icon-button" aria-label={`Abrir check ${run.name}`} onClick={() => onOpenUrl(run.htmlUrl ?? "", `Check ${run.name}`)}>
                    <IconExternalLink size={14} aria-hidden="true" />
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}

      <h4>
        Conversación <span className="pr-count">{comments.length}</span>
      </h4>
      {comments.length === 0 ? (
        <p className="pr-muted">{detailsLoading ? "Cargando comentarios…" : "Todavía no hay comentarios."}</p>
      ) : (
        <ul className="pr-comments">
          {comments.map((comment) => (
            <li key={`${comment.kind}-${comment.id}`}>
              <p>
                <strong>{comment.author}</strong>{" "}
                <span className="pr-muted">
                  {commentPlace(comment)} · {formatDate(comment.createdAt)}
                </span>
              </p>
              <p className="pr-body">{comment.body !== "" ? comment.body : "Comentario vacío."}</p>
              <button type="button" className="pr-link" onClick={() => onOpenUrl(comment.htmlUrl, "Comentario en GitHub")}>
                Ver en GitHub
              </button>
            </li>
          ))}
        </ul>
      )}
      {warnings.map((warning) => (
        <p key={warning} className="pr-warning" role="alert">
          {warning}
        </p>
      ))}
    </section>
  );
}
