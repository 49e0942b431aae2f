import { IconAlertTriangle } from "@tabler/icons-react";
import { useMemo, useState } from "react";
import { errorMessage } from "../shared/backend";
import { commitClient } from "../shared/backend/clients";
import { useConfirmAction } from "../shared/confirm";
import { failureOptions, type ShowProgress } from "../shared/notify";
import { conflictEntries, pickingWaysOut, type RepositoryStatus, type StatusEntry } from "../shared/repository";
import { buildFileTree } from "./fileLists";
import { FileTreeList } from "./FileTreeList";

export interface ConflictAlertProps {
  status: RepositoryStatus;
  compactPaths?: boolean;
  busyPath: string | null;
  disabled: boolean;
  showProgress: ShowProgress;
  reloadRepository: (options?: { selectHead?: boolean }) => Promise<unknown>;
  onDiff: (entry: StatusEntry) => void;
  onResolve: (path: string) => void;
  onStageResolved: (entry: StatusEntry) => void;
  onShowHistory: () => void;
  onOpenMergeResolution?: () => void;
  onOpenRebaseResolution?: () => void;
}

/** The conflicted files with their actions, and the pending cherry-pick's or revert's buttons. */
export function ConflictAlert(props: ConflictAlertProps) {
  const { status } = props;
  const confirm = useConfirmAction();
  const [cherryPick, setCherryPick] = useState<"continue" | "abort" | "end" | null>(null);
  const conflicts = useMemo(() => conflictEntries(status.files), [status.files]);
  const tree = useMemo(() => buildFileTree(conflicts, props.compactPaths), [conflicts, props.compactPaths]);
  // Git stops a cherry-pick and a revert alike; the same continue and abort take either on. One
  // interrupted before its commit has nothing left to continue: only its way back is offered.
  const waysOut = pickingWaysOut(status);
  const picking = waysOut?.picking ?? null;
  const interrupted = waysOut !== null && !waysOut.canContinue;
  // Interrupted while it was being aborted: its result may already be gone, and the abort is what is left to finish.
  const abortInterrupted = interrupted && status.pickAbortInterrupted === true;

  if (conflicts.length === 0 && !picking) return null;

  const reloadIgnoringFailure = async (options?: { selectHead?: boolean }) => {
    try {
      await props.reloadRepository(options);
    } catch {
      // The action's own result is what the user needs to see.
    }
  };

  const continueCherryPick = async () => {
    if (cherryPick) return;
    setCherryPick("continue");
    const progress = props.showProgress(`Continuando ${picking}…`, "Creando el commit después de resolver los conflictos.");
    try {
      await commitClient.continueCherryPick(status.root);
      await props.reloadRepository({ selectHead: true });
      props.onShowHistory();
      progress.success(picking === "revert" ? "Revert completado." : "Cherry-pick completado.");
    } catch (error) {
      await reloadIgnoringFailure();
      progress.error(errorMessage(error), undefined, failureOptions(error));
    } finally {
      setCherryPick(null);
    }
  };

  const abortCherryPick = async () => {
    if (cherryPick) return;
    const accepted = await confirm({
      title: `Abortar ${picking}`,
      description: `Se cancelará el ${picking} pendiente y Git restaurará la rama al estado anterior.`,
      consequence: "Se perderán las resoluciones que todavía no hayas guardado en un commit.",
      confirmLabel: `Abortar ${picking}`,
      intent: "danger",
      preference: "history",
    });
    if (!accepted) return;
    setCherryPick("abort");
    const progress = props.showProgress(`Abortando ${picking}…`, "Restaurando el estado anterior de la rama.");
    try {
      const kept = await commitClient.abortCherryPick(status.root);
      await reloadIgnoringFailure();
      props.onShowHistory();
      const title = picking === "revert" ? "Revert abortado." : "Cherry-pick abortado.";
      // What the user changed during the stop was kept aside before Git's reset: said whole.
      if (kept !== "") progress.warning(title, kept);
      else progress.success(title);
    } catch (error) {
      progress.error(errorMessage(error), undefined, failureOptions(error));
    } finally {
      setCherryPick(null);
    }
  };

  // The way out of an interrupted pick that cannot fail: it ends where it stands, keeping the index and the files.
  const endKeepingChanges = async () => {
    if (cherryPick) return;
    setCherryPick("end");
    const progress = props.showProgress(`Terminando ${picking}…`, "Conservando el índice y tus archivos tal como están.");
    try {
      await commitClient.endCherryPickKeepingChanges(status.root);
      await reloadIgnoringFailure();
      progress.success(picking === "revert" ? "Revert terminado sin volver atrás." : "Cherry-pick terminado sin volver atrás.");
    } catch (error) {
      await reloadIgnoringFailure();
      progress.error(errorMessage(error), undefined, failureOptions(error));
    } finally {
      setCherryPick(null);
    }
  };

  return (
    <section className="conflict-alert" role="region" aria-labelledby="conflict-alert-title">
      <header>
        <IconAlertTriangle size={16} aria-hidden="true" />
        {/* With every conflict prepared, only the cherry-pick or the revert waits: no file requires anything. */}
        <h3 id="conflict-alert-title">
          {interrupted
            ? picking === "revert"
              ? "Revert interrumpido"
              : "Cherry-pick interrumpido"
            : conflicts.length > 0
              ? "Hay archivos que requieren resolución"
              : picking === "revert"
                ? "Revert pendiente"
                : "Cherry-pick pendiente"}
        </h3>
      </header>
      {interrupted && (
        <p>
          {abortInterrupted
            ? `Git se detuvo mientras abortaba este ${picking}, así que no se puede continuar. Aborta el ${picking} de nuevo para volver al punto de partida; tus cambios sin preparar y tus archivos sin seguimiento se conservan. O termínalo conservando el índice y tus archivos tal como están.`
            : `El ${picking} se detuvo antes de crear su commit y dejó su resultado preparado. Abórtalo para volver al punto de partida; tus cambios sin preparar y tus archivos sin seguimiento se conservan. O termínalo conservando el índice y tus archivos tal como están.`}
        </p>
      )}
      {!interrupted && conflicts.length === 0 && <p>{`Los conflictos ya están preparados. Continúa el ${picking} para crear su commit, o abórtalo.`}</p>}
      {conflicts.length > 0 && (
        <>
          <p>
            Abre «Resolver» para comparar las tres versiones y guardar el resultado. Preparar el archivo seguirá siendo una
            acción separada.
          </p>
          <FileTreeList
            label="Archivos en conflicto"
            nodes={tree}
            renderActions={(entry) => (
              <>
                <button type="button" onClick={() => props.onDiff(entry)}>
                  Diff
                </button>
                <button type="button" onClick={() => props.onResolve(entry.path)}>
                  Resolver
                </button>
                <button type="button" disabled={props.disabled} onClick={() => props.onStageResolved(entry)}>
                  {props.busyPath === entry.path ? "…" : "Preparar resuelto"}
                </button>
              </>
            )}
            onOpen={(entry) => props.onDiff(entry)}
          />
        </>
      )}
      <div className="conflict-alert-actions">
        {status.mergeInProgress && props.onOpenMergeResolution && (
          <button type="button" onClick={props.onOpenMergeResolution}>
            Abrir resolución de merge
          </button>
        )}
        {status.rebaseInProgress && props.onOpenRebaseResolution && (
          <button type="button" onClick={props.onOpenRebaseResolution}>
            Abrir resolución de rebase
          </button>
        )}
        {picking && (
          <>
            {!interrupted && (
              <button type="button" className="button-primary" disabled={cherryPick !== null} onClick={() => void continueCherryPick()}>
                {cherryPick === "continue" ? "Continuando…" : `Continuar ${picking}`}
              </button>
            )}
            <button type="button" className={interrupted ? "button-primary" : undefined} disabled={cherryPick !== null} onClick={() => void abortCherryPick()}>
              {cherryPick === "abort" ? "Abortando…" : `Abortar ${picking}`}
            </button>
            {interrupted && (
              <button type="button" disabled={cherryPick !== null} onClick={() => void endKeepingChanges()}>
                {cherryPick === "end" ? "Terminando…" : "Terminar y conservar cambios"}
              </button>
            )}
          </>
        )}
      </div>
    </section>
  );
}
