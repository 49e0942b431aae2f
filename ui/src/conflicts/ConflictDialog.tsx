import { IconX } from "@tabler/icons-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { BackendGateway, ConflictService, errorMessage } from "../shared/backend";
import { useConfirmAction } from "../shared/confirm";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { StatusEntry } from "../shared/repository";

export interface ConflictVersions {
  path: string;
  base: string | null;
  ours: string | null;
  theirs: string | null;
  result: string | null;
}

export type ConflictContext =
  | { kind: "merge"; source: string; target: string; currentBranch: string }
  | {
      kind: "rebase";
      branch: string;
      base: string;
      currentBranch: string;
      isolated: boolean;
      commit?: string | null;
      applied?: number | null;
      total?: number | null;
    }
  | null;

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
  service?: ConflictService;
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

export function readConflictVersions(value: unknown, path: string): ConflictVersions {
  const data = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  return {
    path: typeof data.path === "string" ? data.path : path,
    base: textOrNull(data.base),
    ours: textOrNull(data.ours),
    theirs: textOrNull(data.theirs),
    result: textOrNull(data.result),
  };
}

const SAVED_NOTICE_MS = 1400;

function sideLabels(context: ConflictContext) {
  if (context?.kind === "rebase") {
    return {
      ours: { eyebrow: "Estado de la base", title: "Base actual", button: "Usar base en resultado" },
      theirs: { eyebrow: "Commit reaplicado", title: "Cambio que se está reaplicando", button: "Usar cambio en resultado" },
    };
  }
  if (context?.kind === "merge") {
    return {
      ours: { eyebrow: "Rama destino", title: `${context.target} · Ours`, button: "Usar en resultado" },
      theirs: { eyebrow: "Rama origen", title: `${context.source} · Theirs`, button: "Usar en resultado" },
    };
  }
  return {
    ours: { eyebrow: "Tu rama", title: "Ours · versión actual", button: "Usar en resultado" },
    theirs: { eyebrow: "Rama integrada", title: "Theirs · versión entrante", button: "Usar en resultado" },
  };
}

function ContextBanner({ context }: { context: ConflictContext }) {
  if (!context) return null;
  if (context.kind === "merge") {
    return (
      <div className="conflict-banner">
        <strong>Merge en curso</strong>
        <span>{`${context.source} → ${context.target}`}</span>
        <p>{`Workspace actual: ${context.currentBranch}. Estás resolviendo un merge aislado; tu workspace actual no se modificará.`}</p>
      </div>
    );
  }
  let text = `Workspace actual: ${context.currentBranch}. `;
  text += context.isolated
    ? "La resolución ocurre en un worktree aislado; tu workspace actual no se modificará."
    : "La resolución ocurre en la rama activa.";
  if (context.commit) text += ` Commit actual: ${context.commit.slice(0, 7)}.`;
  if (context.applied != null && context.total != null) text += ` Progreso: ${context.applied} de ${context.total} commits.`;
  return (
    <div className="conflict-banner">
      <strong>Rebase en curso</strong>
      <span>{`${context.branch} sobre ${context.base}`}</span>
      <p>{text}</p>
    </div>
  );
}

/** The three-way conflict editor of one file. */
export function ConflictDialog(props: ConflictDialogProps) {
  const { repoPath, files, context = null } = props;
  const service = props.service ?? defaultService;
  const confirm = useConfirmAction();
  const [path, setPath] = useState(props.path);
  const [versions, setVersions] = useState<ConflictVersions | null>(null);
  const [editor, setEditor] = useState("");
  const [busy, setBusy] = useState<"save" | "stage" | null>(null);
  const [savedNotice, setSavedNotice] = useState(false);
  const request = useRef(0);
  const { onClose, showMessage } = props;

  const loaded = versions?.result ?? "";
  const dirty = versions !== null && editor !== loaded;
  const dirtyRef = useRef(dirty);
  dirtyRef.current = dirty;

  const load = useCallback(
    (file: string) => {
      const id = ++request.current;
      setPath(file);
      service.versions(repoPath, file).then(
        (value) => {
          if (id !== request.current) return;
          const next = readConflictVersions(value, file);
          setVersions(next);
          setEditor(next.result ?? "");
        },
        (error) => {
          if (id !== request.current) return;
          onClose();
          showMessage(errorMessage(error), "error");
        },
      );
    },
    [repoPath, service, onClose, showMessage],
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
    if (!savedNotice) return;
    const timer = window.setTimeout(() => setSavedNotice(false), SAVED_NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [savedNotice]);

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

  const save = async () => {
    if (busy || versions === null) return;
    setBusy("save");
    const progress = props.showProgress("Guardando resultado del conflicto…", path);
    const written = editor;
    try {
      await service.writeResult(repoPath, path, written);
      progress.dismiss();
      await props.refresh().catch(() => undefined);
      try {
        const next = readConflictVersions(await service.versions(repoPath, path), path);
        setVersions(next);
        setEditor(next.result ?? written);
      } catch {
        setVersions((current) => current && { ...current, result: written });
      }
      setSavedNotice(true);
    } catch (error) {
      progress.error(errorMessage(error));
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
      await BackendGateway.stageFile(repoPath, path, entry?.oldPath ?? null);
      props.onStaged?.();
      await props.refresh().catch(() => undefined);
      onClose();
    } catch (error) {
      showMessage(errorMessage(error), "error");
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

  const labels = sideLabels(context);
  const side = (key: "ours" | "theirs") => {
    const value = versions?.[key] ?? null;
    return (
      <section className={`conflict-pane is-${key}`} aria-label={labels[key].title}>
        <p className="settings-eyebrow">{labels[key].eyebrow}</p>
        <h3>{labels[key].title}</h3>
        {value === null ? <p className="conflict-missing">Esta versión no contiene el archivo.</p> : <pre>{value}</pre>}
        <button type="button" disabled={value === null || busy !== null} onClick={() => value !== null && setEditor(value)}>
          {labels[key].button}
        </button>
      </section>
    );
  };

  return (
    <div
      className="conflict-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && busy === null) void close();
      }}
    >
      <div className="conflict-dialog" role="dialog" aria-modal="true" aria-labelledby="conflict-dialog-title">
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
          <button type="button" className="button-primary" disabled={dirty || busy !== null || versions === null} onClick={() => void stage()}>
            {busy === "stage" ? "Preparando…" : dirty ? "Guardar antes de preparar" : "Preparar resuelto"}
          </button>
        </div>
        <div className="conflict-panes">
          <section className="conflict-pane is-base" aria-label="Base antes de las dos modificaciones">
            <p className="settings-eyebrow">Ancestro común</p>
            <h3>Base antes de las dos modificaciones</h3>
            {versions?.base == null ? <p className="conflict-missing">Git no tiene una base para esta versión.</p> : <pre>{versions.base}</pre>}
          </section>
          {side("ours")}
          {side("theirs")}
          <section className="conflict-pane is-result" aria-label="Versión final editable">
            <p className="settings-eyebrow">Resultado</p>
            <h3>Versión final editable</h3>
            <textarea aria-label="Resultado" value={editor} spellCheck={false} onChange={(event) => setEditor(event.target.value)} />
            <button type="button" disabled={busy !== null || versions === null} onClick={() => void save()}>
              {busy === "save" ? "Guardando…" : "Guardar resultado"}
            </button>
            {savedNotice && (
              <p role="status" className="conflict-saved">
                Resultado guardado. El archivo sigue pendiente de preparar.
              </p>
            )}
          </section>
        </div>
        <p className="conflict-help">
          Usa los botones para llevar una versión completa al resultado y luego ajusta líneas manualmente. Guardar solo escribe el
          working tree; cuando el resultado esté correcto, pulsa «Preparar resuelto» para que Git lo marque como resuelto.
        </p>
      </div>
    </div>
  );
}

const defaultService = new ConflictService();
