import { IconArrowsExchange, IconInfoCircle, IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState } from "react";
import { keepTabInside } from "../shared/focusTrap";
import { usePressOutside } from "../shared/pressOutside";
import { waitsForGit, type OperationConflictProps } from "../shared/operations";
import type { GitBranch, RepositoryStatus } from "../shared/repository";
import { MergeBranchSelect } from "./MergeBranchSelect";
import { MergeErrorPanel } from "./MergeErrorPanel";
import { MergePreviewSummary } from "./MergePreviewSummary";
import type { MergeFlow } from "./useMergeFlow";

export interface MergeDialogProps extends OperationConflictProps {
  flow: MergeFlow;
  repository: RepositoryStatus;
  branches: readonly GitBranch[];
}

/** Whether "Fusionar" may run with the flow's state. */
export function canSubmitMerge(flow: MergeFlow, repository: RepositoryStatus, branchCount: number): boolean {
  const { preview, sourceBranch: source, targetBranch: target } = flow;
  return (
    flow.action === null &&
    !repository.rebaseInProgress &&
    source !== "" &&
    target !== "" &&
    source !== target &&
    preview !== null &&
    preview.sourceBranch === source &&
    preview.targetBranch === target &&
    preview.status !== "up-to-date" &&
    preview.canMerge &&
    !flow.previewLoading &&
    flow.previewError === null &&
    branchCount >= 2
  );
}

const pendingBadge = (count: number) => (count === 1 ? `${count} pendiente` : `${count} pendientes`);

/** Choosing two branches and merging them, or following the merge in progress. */
export function MergeDialog(props: MergeDialogProps) {
  const { flow, repository, branches } = props;
  const dialog = useRef<HTMLDivElement>(null);
  const tipBox = useRef<HTMLDivElement>(null);
  const [tipOpen, setTipOpen] = useState(false);
  usePressOutside(tipBox, tipOpen, () => setTipOpen(false));
  const running = flow.action !== null;
  const operation = flow.operation;
  const isolated = operation?.temporaryWorktreePath != null;
  const resolveMode = operation !== null || repository.mergeInProgress;
  const names = branches.map((branch) => branch.name);
  const conflicts = isolated ? (flow.operationRepository?.files.filter((file) => file.kind === "conflict") ?? []) : props.conflicts;
  const workspace = repository.branch;

  // Focus starts inside the dialog and goes back where it was when the dialog closes.
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const first = dialog.current?.querySelector<HTMLElement>("button:not(:disabled), input:not(:disabled)");
    first?.focus();
    return () => before?.focus();
  }, []);

  const close = () => {
    if (!running) flow.close();
  };

  const head = (
    <header className="merge-modal-head">
      <div>
        <span className="merge-modal-kicker">INTEGRACIÓN</span>
        <h2 id="merge-dialog-title">{resolveMode ? "Resolver merge" : "Fusionar ramas"}</h2>
      </div>
      <div className="merge-tip" ref={tipBox}>
        <button type="button" className="icon-button" aria-label="Cómo funciona" title="Cómo funciona" aria-expanded={tipOpen} onClick={() => setTipOpen(!tipOpen)}>
          <IconInfoCircle size={16} aria-hidden="true" />
        </button>
        {tipOpen && (
          <div className="merge-tip-popover" role="note">
            <strong>Cómo funciona</strong>
            <p>Origen aporta los cambios y destino es la rama que los recibe.</p>
            <p>Si el destino no es el workspace actual, Tarnwick prepara la integración en un contexto aislado.</p>
            <p>Tarnwick no hace checkout, stash, commit ni push automáticamente. Git genera el historial real del merge.</p>
          </div>
        )}
      </div>
      <button type="button" className="icon-button" aria-label="Cerrar merge" title="Cerrar merge" disabled={running} onClick={close}>
        <IconX size={16} aria-hidden="true" />
      </button>
    </header>
  );

  const resolveBody = () => {
    const failed = operation?.status === "failed";
    // A Git left running still works on the merge: no step that starts Git is offered.
    const waiting = waitsForGit(operation);
    // A merge in the workspace names no source of its own: the dialog's, unless it is the target itself.
    const source = operation ? operation.sourceBranch : flow.sourceBranch !== workspace ? flow.sourceBranch : "";
    const target = operation ? operation.targetBranch : workspace;
    const route = source !== "" ? `${source} → ${target}` : target;
    const badge = waiting ? "Git trabajando" : failed ? "Requiere limpieza" : conflicts.length > 0 ? pendingBadge(conflicts.length) : "Listo para continuar";
    return (
      <div className="merge-modal-body merge-dialog-body">
        <section className={`merge-card${failed ? " is-failed" : ""}`}>
          <header>
            <strong>Merge en curso</strong>
            <span className="merge-badge">{badge}</span>
          </header>
          <p className="merge-route">
            <code>{route}</code>
          </p>
          {isolated && operation && (
            <>
              <p className="merge-card-line">Workspace actual: {operation.originalWorkspaceBranch}</p>
              <p className="merge-card-line">Destino del merge: {operation.targetBranch}</p>
              <p className="merge-modal-note">Estás resolviendo un merge aislado. Tu workspace actual no se modificará.</p>
            </>
          )}
        </section>
        {flow.mergeError && <MergeErrorPanel card={flow.mergeError} />}
        {waiting ? (
          <p className="merge-modal-note" role="status">
            {operation?.failureDetail}
          </p>
        ) : failed ? (
          <>
            <p className="merge-failure">{operation?.failureDetail || "Git ya no reconoce correctamente esta operación."}</p>
            <footer className="merge-modal-actions">
              {/* A merge in the workspace that stopped before Git kept its state has its result staged: the abort undoes it, and the
                  clean-up ends it keeping the index and the files as they are (the way out that an edit of the user's never stops). */}
              {operation?.isolated === false && (
                <button type="button" className="is-danger" disabled={running} onClick={() => void flow.abortMerge()}>
                  Abortar merge
                </button>
              )}
              <button type="button" className={operation?.isolated === false ? undefined : "is-primary"} disabled={running} onClick={() => void flow.cleanup()}>
                Limpiar operación
              </button>
            </footer>
          </>
        ) : (
          <>
            {conflicts.length > 0 ? (
              <>
                <p className="merge-modal-note">
                  Resuelve los archivos marcados y prepáralos para continuar el merge sin modificar otros cambios del repositorio.
                </p>
                <ul className="merge-conflicts" aria-label="Archivos en conflicto">
                  {conflicts.map((entry) => (
                    <li key={entry.path}>
                      <code title={entry.path}>{entry.path}</code>
                      <button type="button" onClick={() => props.onInspectConflict(entry)}>
                        Diff
                      </button>
                      <button type="button" onClick={() => props.onResolveConflict(entry)}>
                        Resolver
                      </button>
                      <button type="button" disabled={running || props.preparingPath !== null} onClick={() => props.onPrepareConflict(entry)}>
                        {props.preparingPath === entry.path ? "…" : "Preparar resuelto"}
                      </button>
                    </li>
                  ))}
                </ul>
              </>
            ) : (
              !flow.mergeError && <p className="merge-modal-note">Todos los conflictos están resueltos y preparados. Continúa para crear el commit de merge.</p>
            )}
            <footer className="merge-modal-actions">
              <button type="button" className="is-danger" disabled={running} onClick={() => void flow.abortMerge()}>
                Abortar merge
              </button>
              {/* A step Git refused is not offered again from here: its card says why. */}
              {!flow.mergeError && (
                <button type="button" className="is-primary" disabled={running || conflicts.length > 0} onClick={() => void flow.continueMerge()}>
                  Continuar merge
                </button>
              )}
            </footer>
          </>
        )}
      </div>
    );
  };

  const chooseBody = () => {
    const enough = names.length >= 2;
    const target = flow.targetBranch;
    const placement = target === "" ? "Elige un destino" : target === workspace ? "Destino en este workspace" : "Destino aislado";
    return (
      <form
        className="merge-modal-body merge-dialog-body"
        onSubmit={(event) => {
          event.preventDefault();
          if (canSubmitMerge(flow, repository, names.length)) void flow.submit();
        }}
      >
        {flow.mergeError && <MergeErrorPanel card={flow.mergeError} onReturnToWorkingTree={props.onReturnToWorkingTree} />}
        <div className="merge-pickers">
          <MergeBranchSelect
            label="Origen"
            value={flow.sourceBranch}
            branches={names}
            excluded={target}
            disabled={running || !enough}
            onChange={flow.setSourceBranch}
          />
          <button
            type="button"
            className="icon-button merge-swap"
            aria-label="Intercambiar rama origen y destino"
            title="Intercambiar origen y destino"
            disabled={running || flow.sourceBranch === "" || target === ""}
            onClick={flow.swapBranches}
          >
            <IconArrowsExchange size={16} aria-hidden="true" />
          </button>
          <MergeBranchSelect
            label="Destino"
            value={target}
            branches={names}
            excluded={flow.sourceBranch}
            disabled={running || !enough}
            onChange={flow.setTargetBranch}
          />
        </div>
        {!enough && <p className="merge-modal-note">No hay otra rama local disponible para fusionar.</p>}
        <MergePreviewSummary source={flow.sourceBranch} target={target} preview={flow.preview} loading={flow.previewLoading} error={flow.previewError} />
        <p className="merge-workspace">
          <span>Workspace</span> <code>{workspace}</code> <span className="merge-badge">{placement}</span>
        </p>
        {flow.preview?.workspaceDirty && flow.sourceBranch === workspace && (
          <div className="merge-dirty-note" role="note">
            <strong>Tienes cambios locales sin commit.</strong>
            <p>Solo se fusionarán los commits existentes en {flow.sourceBranch}. Tus cambios actuales permanecerán sin modificar.</p>
          </div>
        )}
        <footer className="merge-modal-actions">
          <button type="button" disabled={running} onClick={close}>
            Cancelar
          </button>
          <button type="submit" className="is-primary" disabled={!canSubmitMerge(flow, repository, names.length)}>
            {flow.action === "merge" ? "Fusionando…" : "Fusionar"}
          </button>
        </footer>
      </form>
    );
  };

  return (
    <div className="merge-modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && !running && flow.pressBackdrop()}>
      <div
        ref={dialog}
        className="merge-modal merge-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="merge-dialog-title"
        data-testid="merge-dialog"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            close();
          }
          keepTabInside(event, dialog.current);
        }}
      >
        {head}
        {resolveMode ? resolveBody() : chooseBody()}
      </div>
    </div>
  );
}
