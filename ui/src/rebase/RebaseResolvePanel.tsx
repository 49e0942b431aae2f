import type { RebaseOperation } from "../shared/backend/clients";
import { shortHash } from "../shared/commits/format";
import type { StatusEntry } from "../shared/repository";
import { onlyAbortLeft, waitsForGit } from "../shared/operations";
import type { RebaseAction } from "./useRebaseFlow";

export interface RebaseResolvePanelProps {
  operation: RebaseOperation | null;
  sourceBranch: string;
  targetBranch: string;
  workspaceBranch: string;
  conflicts: readonly StatusEntry[];
  action: RebaseAction | null;
  /** Git refused the last step: the dialog's error card explains it and nothing invites a continue. */
  refused?: boolean;
  /** A conflicted file is being staged. */
  fileBusy: boolean;
  onCleanup: () => void;
  onReturnToWorkingTree: () => void;
  onInspect: (entry: StatusEntry) => void;
  onResolve: (entry: StatusEntry) => void;
  onPrepare: (entry: StatusEntry) => void;
}

function badgeOf(failed: boolean, waiting: boolean, remaining: number): string {
  if (waiting) return "Git trabajando";
  if (failed) return "Revisión necesaria";
  if (remaining > 0) return remaining === 1 ? "1 pendiente" : `${remaining} pendientes`;
  return "Listo para continuar";
}

/** Resolve mode's body: which branch is being rewritten, how far it got, and what Git waits for. */
export function RebaseResolvePanel(props: RebaseResolvePanelProps) {
  const { operation, conflicts, action } = props;
  const failed = operation?.status === "failed";
  const waiting = waitsForGit(operation);
  // Only the abort is left: nothing invites the user to resolve or continue.
  const abortOnly = onlyAbortLeft(operation);
  const branch = operation?.branchToRewrite || props.sourceBranch || props.workspaceBranch;
  const base = operation?.baseBranch || props.targetBranch || "base seleccionada";
  const progress =
    operation?.appliedCommits != null && operation.totalCommits != null ? ` · ${operation.appliedCommits} de ${operation.totalCommits}` : "";
  return (
    <div className="rebase-resolve">
      <section className="rebase-card">
        <p className="rebase-kicker">Reescribiendo rama</p>
        <div className="rebase-card-head">
          <strong className="rebase-card-branch">{branch}</strong>
          <span className={`rebase-badge${failed || abortOnly ? " is-error" : conflicts.length > 0 ? " is-warning" : " is-ready"}`}>
            {badgeOf(failed || abortOnly, waiting, conflicts.length)}
          </span>
        </div>
        <p className="rebase-card-base">Sobre la base · {base}</p>
        {operation?.currentCommit && (
          <p className="rebase-card-progress">
            Commit actual · {shortHash(operation.currentCommit)}
            {progress}
          </p>
        )}
      </section>
      {waiting ? (
        // Nothing is offered until the Git left running has ended; the dialog checks again. The
        // backend's answer says what is waited on.
        <p className="rebase-note" role="status">
          {operation?.failureDetail}
        </p>
      ) : failed ? (
        <section className="rebase-error" role="alert">
          <strong>No se pudo recuperar el rebase</strong>
          <p>{operation?.failureDetail ?? "El estado persistido del rebase necesita una limpieza explícita."}</p>
          <div className="rebase-error-actions">
            <button type="button" disabled={action !== null} onClick={props.onCleanup}>
              {action === "abort" ? "Limpiando…" : "Limpiar estado"}
            </button>
            <button type="button" onClick={props.onReturnToWorkingTree}>
              Volver al Working Tree
            </button>
          </div>
        </section>
      ) : abortOnly ? (
        <p className="rebase-note" role="alert">
          {operation?.failureDetail}
        </p>
      ) : conflicts.length > 0 ? (
        <section className="rebase-conflicts">
          <p>Resuelve el commit que se está reaplicando, prepara cada archivo y continúa. Si este commit no debe aplicarse, puedes omitirlo.</p>
          <ul aria-label="Archivos en conflicto">
            {conflicts.map((entry) => (
              <li key={entry.path}>
                <span className="rebase-conflict-path" title={entry.path}>
                  {entry.path}
                </span>
                <button type="button" onClick={() => props.onInspect(entry)}>
                  Diff
                </button>
                <button type="button" onClick={() => props.onResolve(entry)}>
                  Resolver
                </button>
                <button type="button" disabled={props.fileBusy || action !== null} onClick={() => props.onPrepare(entry)}>
                  Preparar resuelto
                </button>
              </li>
            ))}
          </ul>
        </section>
      ) : props.refused ? null : operation?.failureDetail && operation.status !== "conflicted" ? (
        // What the check after an interrupted Git found and did with the step (put back, its stop
        // made again, or only an abort left). A record still marked conflicted holds Git's text of
        // the stop, whose conflicts are all prepared by now: it no longer says what is so.
        <p className="rebase-note" role="status">
          {operation.failureDetail}
        </p>
      ) : (
        <p className="rebase-note">El rebase está detenido sin conflictos visibles. Continúa para que Git avance con el siguiente commit.</p>
      )}
      {operation?.isolated && (
        <dl className="rebase-isolation">
          <div>
            <dt>Workspace actual</dt>
            <dd>{operation.originalWorkspaceBranch}</dd>
          </div>
          <div>
            <dt>Worktree de rebase</dt>
            <dd>Temporal y aislado</dd>
          </div>
          <p>La rama seleccionada se reescribe fuera de tu workspace actual.</p>
        </dl>
      )}
    </div>
  );
}
