import { IconX } from "@tabler/icons-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { conflictClient, type ConflictClient, type ConflictVersions } from "../shared/backend/clients";
import { useConfirmAction } from "../shared/confirm";
import { stageResolved } from "../shared/conflicts/stageResolved";
import { DialogFailure, useDialogNotices } from "../shared/dialogFailure";
import { keepTabInside } from "../shared/focusTrap";
import { failureOptions, type ShowMessage, type ShowProgress } from "../shared/notify";
import type { StatusEntry } from "../shared/repository";
import { ConflictPanes, type ConflictSide } from "./ConflictPanes";
import { ContextBanner, type ConflictContext } from "./labels";
import { NOT_TEXT_MESSAGE, resultRefusal } from "./versions";

export type { ConflictContext } from "./labels";
export type { ConflictVersions } from "../shared/backend/clients";
export { readConflictVersions } from "../shared/backend/clients";

export interface ConflictDialogProps {
  /** The open repository, or the temporary worktree of the operation being resolved. */
  repoPath: string;
  /** The file to show; changing it opens that file. */
  path: string;
  /** Every conflicted file, for "Anterior" and "Siguiente". */
  files: readonly StatusEntry[];
  context?: ConflictContext;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** Refreshes the repository view, or the operation's state. */
  refresh: () => Promise<unknown>;
  onClose: () => void;
  /** Called after the file was staged, before the dialog closes. */
  onStaged?: () => void;
  service?: ConflictClient;
}

const NOTICE_MS = 1400;

/** The three-way conflict editor of one file. */
export function ConflictDialog(props: ConflictDialogProps) {
  const { repoPath, files, context = null } = props;
  const service = props.service ?? conflictClient;
  const confirm = useConfirmAction();
  const [path, setPath] = useState(props.path);
  const [versions, setVersions] = useState<ConflictVersions | null>(null);
  const [editor, setEditor] = useState("");
  // The user typed in the editor or took a version: an empty text is then meant.
  const [edited, setEdited] = useState(false);
  const [busy, setBusy] = useState<"save" | "check" | "stage" | "choose" | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const request = useRef(0);
  const dialog = useRef<HTMLDivElement>(null);
  const { onClose } = props;
  // The editor fills the window and stays open when a write fails: it says why under its
  // toolbar, where its buttons are.
  const notices = useDialogNotices(true, props.showMessage, props.showProgress);
  const { showMessage, showProgress, clear: clearNotice } = notices;

  const loaded = versions?.result ?? "";
  const dirty = versions !== null && versions.isText && editor !== loaded;
  const dirtyRef = useRef(dirty);
  dirtyRef.current = dirty;

  const show = useCallback((next: ConflictVersions, fallback: string) => {
    setVersions(next);
    setEditor(next.result ?? fallback);
    setEdited(false);
  }, []);

  const load = useCallback(
    (file: string) => {
      const id = ++request.current;
      setPath(file);
      // What failed on the file left behind is not said of the next one.
      clearNotice();
      service.versions(repoPath, file).then(
        (value) => {
          if (id === request.current) show(value, "");
        },
        (error) => {
          if (id !== request.current) return;
          onClose();
          showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
        },
      );
    },
    [repoPath, service, onClose, showMessage, show, clearNotice],
  );

  // Opening a file asked for from outside; unsaved edits are confirmed first.
  const requested = useRef<string | null>(null);
  useEffect(() => {
    if (requested.current === props.path) return;
    const first = requested.current === null;
    requested.current = props.path;
    if (first || !dirtyRef.current) {
      load(props.path);
      return;
    }
    void confirm({
      title: "Abrir otro conflicto",
      description: "El resultado que estás editando todavía no está guardado.",
      consequence: "Se conservará el contenido del working tree y se perderá únicamente la edición del panel actual.",
      confirmLabel: "Abrir conflicto",
      intent: "warning",
    }).then((accepted) => accepted && load(props.path));
  }, [props.path, confirm, load]);

  useEffect(() => {
    if (notice === null) return;
    const timer = window.setTimeout(() => setNotice(null), NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [notice]);

  const position = files.findIndex((file) => file.path === path);
  const entry = position >= 0 ? files[position] : undefined;

  const step = async (delta: number) => {
    if (files.length < 2 || busy) return;
    const next = files[((position < 0 ? 0 : position) + delta + files.length) % files.length];
    if (dirty) {
      const accepted = await confirm({
        title: "Cambiar de conflicto",
        description: "El resultado actual todavía no está guardado.",
        consequence: "Se perderá únicamente la edición del panel actual; el working tree no cambiará.",
        confirmLabel: "Cambiar de archivo",
        intent: "warning",
      });
      if (!accepted) return;
    }
    load(next.path);
  };

  /** Reads the versions again after a write; `written` stays in the editor if that fails. */
  const reread = async (written: string) => {
    await props.refresh().catch(() => undefined);
    try {
      show(await service.versions(repoPath, path), written);
    } catch {
      setVersions((current) => current && { ...current, result: written });
      setEdited(false);
    }
  };

  const save = async () => {
    if (busy || versions === null) return;
    const written = editor;
    const refusal = resultRefusal(versions, written, edited);
    if (refusal !== null) {
      showMessage(refusal, "warning");
      return;
    }
    setBusy("save");
    const progress = showProgress("Guardando resultado del conflicto…", path);
    try {
      await service.writeResult(repoPath, path, written);
      progress.dismiss();
      await reread(written);
      setNotice("Resultado guardado. El archivo sigue pendiente de preparar.");
    } catch (error) {
      progress.error(errorMessage(error), undefined, failureOptions(error));
    } finally {
      setBusy(null);
    }
  };

  // A file that is not text: a whole version goes into the work tree.
  const choose = async (side: ConflictSide) => {
    if (busy || versions === null) return;
    const accepted = await confirm({
      title: "Usar versión completa",
      description: `Se escribirá la versión elegida en «${path}».`,
      consequence: "El contenido actual del archivo en el working tree se reemplazará y no podrá recuperarse desde Tarnwick.",
      confirmLabel: "Usar esta versión",
      intent: "danger",
      preference: "destructive",
    });
    if (!accepted) return;
    setBusy("choose");
    const progress = showProgress("Aplicando la versión elegida…", path);
    try {
      await service.choose(repoPath, path, side);
      progress.dismiss();
      await reread("");
      setNotice("Versión aplicada. El archivo sigue pendiente de preparar.");
    } catch (error) {
      progress.error(errorMessage(error), undefined, failureOptions(error));
    } finally {
      setBusy(null);
    }
  };

  const stage = async () => {
    if (busy) return;
    if (dirty) {
      showMessage("Guarda el resultado antes de preparar el archivo.", "warning", "Preparar solo actúa sobre el contenido que ya está en el working tree.");
      return;
    }
    setBusy("stage");
    try {
      // The file as it is in the work tree now (it may have changed outside) is what is checked
      // for conflict markers; with markers left, it is staged only once the user confirmed.
      if (!(await stageResolved(repoPath, path, entry?.oldPath ?? null, { confirm, asking: () => setBusy("check") }))) return;
      props.onStaged?.();
      await props.refresh().catch(() => undefined);
      onClose();
    } catch (error) {
      showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
    } finally {
      setBusy(null);
    }
  };

  const close = async () => {
    if (busy) return;
    if (dirty) {
      const accepted = await confirm({
        title: "Descartar resultado sin guardar",
        description: `La edición de «${path}» todavía no está guardada.`,
        consequence: "Se conservará el contenido que ya esté en el working tree y se perderá únicamente la edición del panel.",
        confirmLabel: "Cerrar sin guardar",
        intent: "warning",
      });
      if (!accepted) return;
    }
    onClose();
  };

  return (
    <div
      className="conflict-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && busy === null) void close();
      }}
    >
      <div
        ref={dialog}
        className="conflict-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="conflict-dialog-title"
        // Tab and Shift+Tab stay among the editor's controls, as in every other dialog.
        onKeyDown={(event) => keepTabInside(event, dialog.current)}
      >
        <header className="conflict-header">
          <div>
            <p className="settings-eyebrow">Resolución visual · tres vías</p>
            <h2 id="conflict-dialog-title">{path}</h2>
            <p>Compara la base, las dos modificaciones y edita el resultado final. Guardar no prepara el archivo automáticamente.</p>
          </div>
          {files.length > 1 && (
            <div className="conflict-nav">
              <button type="button" disabled={busy !== null} onClick={() => void step(-1)}>
                ← Anterior
              </button>
              <span>{`${position + 1} de ${files.length} archivos en conflicto`}</span>
              <button type="button" disabled={busy !== null} onClick={() => void step(1)}>
                Siguiente →
              </button>
            </div>
          )}
          <button type="button" className="icon-button" aria-label="Cerrar" disabled={busy !== null} onClick={() => void close()}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <ContextBanner context={context} />
        <div className="conflict-toolbar">
          <strong>Conflicto pendiente</strong>
          <span>
            {dirty
              ? "Hay cambios en el resultado que debes guardar antes de preparar."
              : entry?.oldPath
                ? `Renombrado desde ${entry.oldPath}`
                : "El archivo sigue sin preparar hasta que confirmes la resolución."}
          </span>
          {versions?.isText && (
            <button type="button" className={dirty ? "button-primary" : undefined} disabled={busy !== null} onClick={() => void save()}>
              {busy === "save" ? "Guardando…" : "Guardar resultado"}
            </button>
          )}
          <button type="button" className={dirty ? undefined : "button-primary"} disabled={dirty || busy !== null || versions === null} onClick={() => void stage()}>
            {busy === "stage" ? "Preparando…" : "Preparar resuelto"}
          </button>
        </div>
        <DialogFailure notice={notices.notice} />
        {versions !== null && !versions.isText && (
          <p role="alert" className="conflict-not-text">
            {NOT_TEXT_MESSAGE}
          </p>
        )}
        <ConflictPanes
          versions={versions}
          context={context}
          editor={editor}
          busy={busy}
          notice={notice}
          onEdit={(text) => {
            setEditor(text);
            setEdited(true);
          }}
          onTake={(_side, text) => {
            setEditor(text);
            setEdited(true);
          }}
          onChoose={(side) => void choose(side)}
        />
        <p className="conflict-help">
          Usa los botones para llevar una versión completa al resultado y luego ajusta líneas manualmente. Guardar solo escribe el
          working tree; cuando el resultado esté correcto, pulsa «Preparar resuelto» para que Git lo marque como resuelto.
        </p>
      </div>
    </div>
  );
}

