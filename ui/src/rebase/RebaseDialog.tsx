import { IconInfoCircle, IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState } from "react";
import { useIntoView } from "../shared/dialogFailure";
import { FOCUSABLE_SELECTOR, keepTabInside } from "../shared/focusTrap";
import { usePressOutside } from "../shared/pressOutside";
import { onlyAbortLeft, waitsForGit, type OperationConflictProps } from "../shared/operations";
import type { GitBranch, RepositoryStatus } from "../shared/repository";
import { workspaceLine } from "./messages";
import { planAcceptable } from "./plan";
import { RebaseBranchSelect } from "./RebaseBranchSelect";
import { RebasePlanEditor } from "./RebasePlanEditor";
import { RebasePreviewPanel } from "./RebasePreviewPanel";
import { RebaseResolvePanel } from "./RebaseResolvePanel";
import { CLEANUP_FAILED_TITLE, type RebaseFlow } from "./useRebaseFlow";

export interface RebaseDialogProps extends OperationConflictProps {
  flow: RebaseFlow;
  repository: RepositoryStatus | null;
  branches: readonly GitBranch[];
}

function InfoTip() {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  usePressOutside(box, open, () => setOpen(false));
  return (
    <div className="rebase-info" ref={box}>
      <button type="button" className="icon-button" aria-label="Información sobre el rebase" aria-expanded={open} onClick={() => setOpen((shown) => !shown)}>
        <IconInfoCircle size={16} aria-hidden="true" />
      </button>
      {open && (
        <div className="rebase-info-tip" role="tooltip">
          <strong>Antes de reescribir</strong>
          <p>Rebase reaplica commits sobre la base y cambia sus hashes.</p>
          <p>La operación es local. Tarnwick no publica ni usa force directo automáticamente.</p>
          <p>Si hay commits publicados, Push propondrá actualizarlos con force-with-lease. Preparar cambios para commit es una acción aparte.</p>
          <strong>Modos</strong>
          <p>
            <b>Estándar:</b> reaplica los commits tal como están y en su orden actual.
          </p>
          <p>
            <b>Interactivo:</b> permite reordenar, cambiar mensajes, unir u omitir commits antes de ejecutarlos.
          </p>
        </div>
      )}
    </div>
  );
}

/** The rebase dialog: choose the branches and start (choose mode), or follow and resolve a rebase (resolve mode). */
export function RebaseDialog(props: RebaseDialogProps) {
  const { flow, repository, branches } = props;
  const dialog = useRef<HTMLDivElement>(null);
  const running = flow.action !== null;
  const resolving = flow.operation !== null || (repository?.rebaseInProgress ?? false);
  const workspaceBranch = repository?.branch ?? "";
  // The dialog scrolls: a new failure is brought into sight.
  const errorPanel = useIntoView<HTMLElement>(flow.rebaseError);

  // Focus starts inside the dialog and goes back where it was on close.
  useEffect(() => {
    const returnTo = document.activeElement;
    dialog.current?.querySelector<HTMLElement>(FOCUSABLE_SELECTOR)?.focus();
    return () => {
      if (returnTo instanceof HTMLElement && returnTo.isConnected) returnTo.focus();
    };
  }, []);

  const names = branches.map((branch) => branch.name);
  const preview = flow.preview;
  const acceptable = planAcceptable(flow.interactiveMode, flow.interactivePreview, flow.interactivePlan);
  const canSubmit = !running && !flow.previewLoading && preview !== null && preview.status === "ready" && preview.canRebase && acceptable;
  const line = workspaceLine(preview, workspaceBranch, repository?.files.length ?? 0);
  const failed = flow.operation?.status === "failed";
  // A Git left running still rewrites the branch: no step that starts Git is offered.
  const waiting = waitsForGit(flow.operation);
  // Git lost a step or left one half applied: a continue or a skip would pass over it.
  const abortOnly = onlyAbortLeft(flow.operation);
  const remaining = props.conflicts.length;

  return (
    <div
      className="rebase-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) flow.pressBackdrop();
      }}
    >
      <div
        ref={dialog}
        className="rebase-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="rebase-dialog-title"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            if (!resolving && !running) {
              event.preventDefault();
              flow.close();
            }
            return;
          }
          keepTabInside(event, dialog.current);
        }}
      >
        <header className="rebase-header">
          <h2 id="rebase-dialog-title">{resolving ? "Rebase en curso" : "Rebase de rama"}</h2>
          <InfoTip />
          <button type="button" className="icon-button" aria-label="Cerrar rebase" disabled={running} onClick={flow.close}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="rebase-body">
          {/* A failed operation has its own card; only a failed cleanup adds to it. */}
          {flow.rebaseError && (!(resolving && failed) || flow.rebaseError.title === CLEANUP_FAILED_TITLE) && (
            <section ref={errorPanel} className="rebase-error" role="alert">
              <strong>{flow.rebaseError.title}</strong>
              <p>{flow.rebaseError.detail}</p>
              {/* Git's own words: a hook's or the signing program's refusal is read here, not guessed at. */}
              <pre className="rebase-technical">{flow.rebaseError.technicalDetail}</pre>
              <div className="rebase-error-actions">
                <button type="button" onClick={props.onReturnToWorkingTree}>
                  Volver al Working Tree
                </button>
              </div>
            </section>
          )}
          {resolving ? (
            <RebaseResolvePanel
              operation={flow.operation}
              sourceBranch={flow.sourceBranch}
              targetBranch={flow.targetBranch}
              workspaceBranch={workspaceBranch}
              conflicts={props.conflicts}
              action={flow.action}
              refused={flow.rebaseError !== null}
              fileBusy={props.preparingPath !== null}
              onCleanup={() => void flow.cleanup()}
              onReturnToWorkingTree={props.onReturnToWorkingTree}
              onInspect={props.onInspectConflict}
              onResolve={props.onResolveConflict}
              onPrepare={props.onPrepareConflict}
            />
          ) : (
            <>
              <div className="rebase-branches">
                <div className="rebase-field">
                  <span>Rama a reescribir</span>
                  <RebaseBranchSelect
                    label="Rama a reescribir"
                    value={flow.sourceBranch}
                    names={names}
                    placeholder="Selecciona una rama…"
                    disabled={running}
                    onChange={flow.setSourceBranch}
                  />
                </div>
                <span className="rebase-onto">sobre</span>
                <div className="rebase-field">
                  <span>Sobre la base</span>
                  <RebaseBranchSelect
                    label="Sobre la base"
                    value={flow.targetBranch}
                    names={names}
                    placeholder="Selecciona la base…"
                    excluded={flow.sourceBranch === "" ? undefined : flow.sourceBranch}
                    disabled={running}
                    onChange={flow.setTargetBranch}
                  />
                </div>
              </div>
              <div className="rebase-modes" role="group" aria-label="Modo de rebase">
                <button type="button" aria-pressed={!flow.interactiveMode} disabled={running} onClick={() => flow.setInteractiveMode(false)}>
                  Rebase estándar
                </button>
                <button type="button" aria-pressed={flow.interactiveMode} disabled={running} onClick={() => flow.setInteractiveMode(true)}>
                  Editar plan interactivo
                </button>
              </div>
              <RebasePreviewPanel preview={preview} loading={flow.previewLoading} error={flow.previewError} />
              {flow.interactiveMode && flow.interactivePreview && flow.interactivePlan.length > 0 && (
                <RebasePlanEditor
                  preview={flow.interactivePreview}
                  plan={flow.interactivePlan}
                  busy={running}
                  onMove={flow.moveInteractiveCommit}
                  onAction={flow.setInteractiveAction}
                  onMessage={flow.setInteractiveMessage}
                />
              )}
              <p className="rebase-workspace" title={line.tooltip}>
                <span>Workspace</span> <strong>{workspaceBranch}</strong> <em>{line.text}</em>
              </p>
              {preview?.status === "dirty" && (
                <p className="rebase-note">
                  <strong>Working tree con cambios</strong> Solo bloquea porque la rama seleccionada es la activa. No se hará stash ni se descartará nada.
                </p>
              )}
              {preview !== null && preview.publishedCommits > 0 && (
                <p className="rebase-warning">
                  <strong>Esta rama ya tiene commits publicados.</strong> El remoto conserva la versión anterior. Rebase cambiará los hashes; después Push
                  ofrecerá actualizarlo con force-with-lease, nunca con force directo.
                </p>
              )}
            </>
          )}
        </div>
        <footer className="rebase-footer">
          {resolving && waiting ? (
            <button type="button" onClick={props.onReturnToWorkingTree}>
              Volver al Working Tree
            </button>
          ) : resolving ? (
            <>
              <button type="button" className="is-danger" disabled={running} onClick={() => void flow.abortRebase()}>
                {flow.action === "abort" ? "Abortando…" : "Abortar rebase"}
              </button>
              {!abortOnly && (
                <button type="button" disabled={running || failed} onClick={() => void flow.skipRebase()}>
                  {flow.action === "skip" ? "Omitiendo…" : "Omitir commit"}
                </button>
              )}
              {/* A step Git refused is not offered again from here: the card above says why. */}
              {!abortOnly && (failed || !flow.rebaseError) && (
                <button type="button" className="button-primary" disabled={running || remaining > 0 || failed} onClick={() => void flow.continueRebase()}>
                  {flow.action === "continue" ? "Continuando…" : "Continuar rebase"}
                </button>
              )}
            </>
          ) : (
            <>
              <button type="button" disabled={running} onClick={flow.close}>
                Cancelar
              </button>
              <button type="button" className="button-primary" disabled={!canSubmit} onClick={() => void flow.submit()}>
                {flow.action === "rebase" ? "Rebasando…" : flow.interactiveMode ? "Ejecutar plan interactivo" : "Iniciar rebase"}
              </button>
            </>
          )}
        </footer>
      </div>
    </div>
  );
}
