// The review mode: toolbar, the sign-in panel or the filtered list beside the
// selected pull request's details.

import { IconAlertTriangle, IconBrandGithub, IconGitMerge, IconGitPullRequest, IconGitPullRequestClosed, IconRefresh } from "@tabler/icons-react";
import type { GitHubRemoteTarget } from "./githubRemote";
import { EMPTY_LIST_TITLES, FILTERS, pullRequestMark } from "./labels";
import { OfflineNotice, isOffline } from "./OfflineNotice";
import { PullRequestDetails } from "./PullRequestDetails";
import { AUTHORIZE_LABEL, type GitHubAccountState } from "./useGitHubAccount";
import type { ReviewData } from "./useReviewData";

export interface ReviewModeProps {
  remote: GitHubRemoteTarget;
  account: GitHubAccountState;
  defaultBranch: string | null;
  repositoryError: string | null;
  review: ReviewData;
  onOpenUrl: (url: string, label: string) => void;
}

const MARK_ICONS = { merged: IconGitMerge, open: IconGitPullRequest, closed: IconGitPullRequestClosed };

function ConnectPanel({ account, onOpenUrl }: { account: GitHubAccountState; onOpenUrl: ReviewModeProps["onOpenUrl"] }) {
  const { checking, pending, busy, error } = account;
  return (
    <div className="pr-connect">
      <IconBrandGithub size={28} aria-hidden="true" />
      <h3>{checking ? "Comprobando conexión con GitHub…" : pending ? "Termina de autorizar GitHub" : "Conecta GitHub para ver tus revisiones"}</h3>
      <p>{pending ? "GitHub se abrió en el navegador para confirmar el acceso." : "La lista y los detalles de los Pull Requests aparecerán aquí."}</p>
      {error && (
        <p className="pr-error" role="alert">
          {error}
        </p>
      )}
      {pending ? (
        <div className="pr-actions">
          <button type="button" onClick={() => onOpenUrl(pending.verificationUri, AUTHORIZE_LABEL)}>
            Abrir GitHub
          </button>
          <button type="button" onClick={account.cancel}>
            Cancelar
          </button>
        </div>
      ) : (
        !checking && (
          <div className="pr-actions">
            <button type="button" className="is-primary" disabled={busy} onClick={() => void account.connect()}>
              {busy ? "Conectando…" : "Conectar GitHub"}
            </button>
          </div>
        )
      )}
    </div>
  );
}

function EmptyList({ review }: { review: ReviewData }) {
  const { listLoading, listError, filter } = review;
  return (
    <div className="pr-empty">
      {listError !== null && !listLoading && (isOffline(listError) ? <OfflineNotice text={listError.message} /> : <IconAlertTriangle size={22} aria-hidden="true" />)}
      <h3>{listLoading ? "Cargando Pull Requests…" : listError !== null ? "No se pudieron cargar los Pull Requests" : EMPTY_LIST_TITLES[filter]}</h3>
      {!listLoading && listError === null && <p>Prueba otro filtro o revisa las solicitudes en GitHub.</p>}
      {listError !== null && (
        <button type="button" disabled={listLoading} onClick={review.refresh}>
          Reintentar
        </button>
      )}
    </div>
  );
}

export function ReviewMode({ remote, account, defaultBranch, repositoryError, review, onOpenUrl }: ReviewModeProps) {
  const signedIn = account.account !== null;
  return (
    <>
      <div className="pr-toolbar">
        <strong>
          {remote.owner}/{remote.repository}
        </strong>
        {defaultBranch !== null && <span className="pr-muted">Base: {defaultBranch}</span>}
        <span className="pr-spacer" />
        {signedIn && (
          <>
            <span className="pr-connected">Conectado</span>
            <button type="button" title="Desconectar GitHub" disabled={account.busy} onClick={() => void account.disconnect()}>
              {account.busy ? "Desconectando…" : "Desconectar"}
            </button>
          </>
        )}
        <button type="button" onClick={() => onOpenUrl(`${remote.webUrl}/pulls`, "Pull Requests en GitHub")}>
          <IconBrandGithub size={14} aria-hidden="true" /> GitHub
        </button>
        <button type="button" className="icon-button" aria-label="Actualizar Pull Requests" title="Actualizar" disabled={!signedIn || review.listLoading} onClick={review.refresh}>
          <IconRefresh size={15} aria-hidden="true" />
        </button>
      </div>
      {!signedIn ? (
        <ConnectPanel account={account} onOpenUrl={onOpenUrl} />
      ) : (
        <>
          <div className="pr-filters">
            <div role="group" aria-label="Filtrar Pull Requests">
              {FILTERS.map((item) => (
                <button key={item.state} type="button" aria-pressed={review.filter === item.state} onClick={() => review.setFilter(item.state)}>
                  {item.label}
                </button>
              ))}
            </div>
            <span className="pr-muted">{review.listLoading ? "Actualizando…" : `${review.list.length} en esta vista`}</span>
          </div>
          {repositoryError !== null && (
            <p className="pr-error" role="alert">
              {repositoryError}
            </p>
          )}
          {review.listError !== null && (
            <p className="pr-error" role="alert">
              {review.listError.message}
            </p>
          )}
          {review.list.length === 0 ? (
            <EmptyList review={review} />
          ) : (
            <div className="pr-review">
              <ul className="pr-list" aria-label="Lista de Pull Requests">
                {review.list.map((item) => {
                  const Mark = MARK_ICONS[pullRequestMark(item)];
                  return (
                    <li key={item.number}>
                      <button type="button" aria-current={item.number === review.selected} className={item.number === review.selected ? "is-selected" : undefined} onClick={() => review.select(item.number)}>
                        <Mark size={15} aria-hidden="true" className={`pr-mark is-${pullRequestMark(item)}`} />
                        <span className="pr-list-text">
                          <strong>{item.title}</strong>
                          <span className="pr-muted">
                            #{item.number} · {item.user.login} · {item.head.ref} → {item.base.ref}
                          </span>
                        </span>
                        {item.draft && <span className="pr-badge">Borrador</span>}
                      </button>
                    </li>
                  );
                })}
              </ul>
              <PullRequestDetails review={review} onOpenUrl={onOpenUrl} />
            </div>
          )}
        </>
      )}
    </>
  );
}
