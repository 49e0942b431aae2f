import type { InteractiveRebasePreview, RebaseTodoAction, RebaseTodoItem } from "../shared/backend/clients";
import { isRebaseTodoAction } from "../shared/backend/clients";
import { ACTION_CHOICES, actionDescription, actionLabel, planProblem } from "./plan";

export interface RebasePlanEditorProps {
  preview: InteractiveRebasePreview;
  plan: readonly RebaseTodoItem[];
  busy: boolean;
  onMove: (index: number, step: number) => void;
  onAction: (index: number, action: RebaseTodoAction) => void;
  onMessage: (index: number, text: string) => void;
}

/** The interactive plan: one row per commit with its order, action and, for a reword, the new message. */
export function RebasePlanEditor({ preview, plan, busy, onMove, onAction, onMessage }: RebasePlanEditorProps) {
  const commits = new Map(preview.commits.map((commit) => [commit.hash, commit]));
  const problem = planProblem(plan);
  return (
    <section className="rebase-plan" aria-labelledby="rebase-plan-title">
      <header>
        <p className="rebase-kicker">Preview editable</p>
        <h3 id="rebase-plan-title">Plan de commits</h3>
        <span className="rebase-plan-count">{plan.length} pasos</span>
      </header>
      <p className="rebase-help">Define el orden y la acción de cada commit; el plan no se ejecuta hasta iniciar el rebase.</p>
      <ol className="rebase-plan-rows">
        {plan.map((item, index) => {
          const commit = commits.get(item.hash);
          if (!commit) return null;
          const short = commit.shortHash;
          return (
            <li key={item.hash} className={`rebase-plan-row is-${item.action}`} data-hash={item.hash}>
              <span className="rebase-plan-position">{index + 1}</span>
              <div className="rebase-plan-commit">
                <code>{short}</code>
                <strong>{commit.subject}</strong>
                <small>
                  {commit.authorName} · {commit.authoredAt.slice(0, 10)}
                </small>
              </div>
              <div className="rebase-plan-move">
                <button type="button" title="Mover arriba" aria-label={`Mover ${short} arriba`} disabled={busy || index === 0} onClick={() => onMove(index, -1)}>
                  ↑
                </button>
                <button
                  type="button"
                  title="Mover abajo"
                  aria-label={`Mover ${short} abajo`}
                  disabled={busy || index === plan.length - 1}
                  onClick={() => onMove(index, 1)}
                >
                  ↓
                </button>
              </div>
              <label className="rebase-plan-action">
                <select
                  aria-label={`Acción para ${short}`}
                  title={actionLabel(item.action)}
                  value={item.action}
                  disabled={busy}
                  onChange={(event) => {
                    if (isRebaseTodoAction(event.target.value)) onAction(index, event.target.value);
                  }}
                >
                  {ACTION_CHOICES.map((choice) => (
                    <option key={choice.action} value={choice.action}>
                      {choice.label}
                    </option>
                  ))}
                </select>
                <span>{actionDescription(item.action)}</span>
              </label>
              {item.action === "reword" && (
                <div className="rebase-plan-message">
                  <p>El mensaje se guardará con el contenido que escribas abajo.</p>
                  <textarea
                    rows={3}
                    aria-label={`Nuevo mensaje para ${short}`}
                    value={item.message}
                    disabled={busy}
                    onChange={(event) => onMessage(index, event.target.value)}
                  />
                </div>
              )}
            </li>
          );
        })}
      </ol>
      {problem && (
        <p className="rebase-plan-problem" role="alert">
          {problem}
        </p>
      )}
    </section>
  );
}
