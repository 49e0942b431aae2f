import { IconCheck, IconCopy, IconDots, IconEdit, IconArrowBackUp, IconGitCommit } from "@tabler/icons-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { BackendGateway, errorMessage } from "../shared/backend";
import { CommitAuthorAvatar, ReferenceChips, formatCommitDate, type CommitSelection } from "../shared/commits";
import { DiffLoading, DiffModal, DiffViewer, type DiffContents } from "../shared/diff";
import type { OpenExternalLink } from "../shared/links";
import { ContextMenu } from "../shared/menu/ContextMenu";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { GitBranch, GitRemote, HistoryEntry, RepositoryStatus } from "../shared/repository";
import { CommitFileTree } from "./CommitFileTree";
import { readChangedFiles, type ChangedFile } from "./fileTree";

export interface CommitDetail {
  hash: string;
  shortHash: string;
  parents: string[];
  subject: string;
  body: string;
  authorName: string;
  authorEmail: string;
  authoredAt: string;
  files: ChangedFile[];
}

export interface CommitFileDiff {
  path: string;
  commitHash: string;
  parentHash: string | null;
  diff: string;
  contents: DiffContents;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

export function readCommitDetail(value: unknown): CommitDetail {
  const record = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  return {
    hash: text(record.hash),
    shortHash: text(record.shortHash),
    parents: Array.isArray(record.parents) ? record.parents.filter((item): item is string => typeof item === "string") : [],
    subject: text(record.subject),
    body: text(record.body),
    authorName: text(record.authorName),
    authorEmail: text(record.authorEmail),
    authoredAt: text(record.authoredAt),
    files: readChangedFiles(record.files),
  };
}

export function readCommitFileDiff(value: unknown): CommitFileDiff {
  const record = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const contents = typeof record.contents === "object" && record.contents !== null ? (record.contents as Record<string, unknown>) : {};
  return {
    path: text(record.path),
    commitHash: text(record.commitHash),
    parentHash: typeof record.parentHash === "string" ? record.parentHash : null,
    diff: text(record.diff),
    contents: {
      before: typeof contents.before === "string" ? contents.before : null,
      after: typeof contents.after === "string" ? contents.after : null,
    },
  };
}

export interface CommitDetailPanelProps {
  repoPath: string | null;
  /** A new object for every selection, so that choosing the same commit again reloads it. */
  selection: CommitSelection;
  history: readonly HistoryEntry[];
  status: RepositoryStatus | null;
  branches: readonly GitBranch[];
  remotes: readonly GitRemote[];
  dataLoading: boolean;
  compactFileTreePaths?: boolean;
  commitAction: string | null;
  onCommitActionChange: (action: "edit" | null) => void;
  /** The revert flow of the working-tree area; a successful one selects the new HEAD, which closes the edit form. */
  onRevert: (entry: HistoryEntry) => void;
  reloadRepository: (options: { selectHead?: boolean }) => Promise<unknown>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  clearMessages: () => void;
  openExternalLink: OpenExternalLink;
  /** A working-tree diff shown elsewhere is dropped when a commit diff opens. */
  onCommitDiffOpen?: () => void;
}

interface CommitDiffState {
  file: ChangedFile;
  parent: string | null;
  answer: CommitFileDiff | null;
  loading: boolean;
}

/** The right sidebar of the history while a commit is selected. */
export function CommitDetailPanel(props: CommitDetailPanelProps) {
  const { repoPath, selection, history, showMessage } = props;
  const selectedHash = selection?.kind === "commit" ? selection.hash : null;
  const entry = selectedHash ? history.find((item) => item.hash === selectedHash) ?? null : null;
  const [detail, setDetail] = useState<CommitDetail | null>(null);
  const [loading, setLoading] = useState(false);
  const [edit, setEdit] = useState<{ hash: string; text: string } | null>(null);
  const [actionsMenu, setActionsMenu] = useState<{ x: number; y: number } | null>(null);
  const [commitDiff, setCommitDiff] = useState<CommitDiffState | null>(null);
  const diffRequest = useRef(0);
  const detailRequest = useRef(0);
  const actionsButton = useRef<HTMLButtonElement>(null);

  // Every change of the inputs starts a new request number; an answer is
  // used only while its number is still the latest.
  useEffect(() => {
    const number = ++detailRequest.current;
    if (!repoPath || selection?.kind !== "commit") {
      setDetail(null);
      setLoading(false);
      return;
    }
    setLoading(true);
    setDetail(null);
    BackendGateway.getCommitDetail(repoPath, selection.hash).then(
      (value) => {
        if (number !== detailRequest.current) return;
        setDetail(readCommitDetail(value));
        setLoading(false);
      },
      (error) => {
        if (number !== detailRequest.current) return;
        showMessage(errorMessage(error), "error");
        setLoading(false);
      },
    );
    return () => {
      detailRequest.current += 1;
    };
  }, [repoPath, selection, showMessage]);

  useEffect(() => {
    setEdit(null);
  }, [selectedHash]);

  const openCommitFileDiff = useCallback(
    (file: ChangedFile, parent: string | null) => {
      if (!repoPath || !selectedHash) return;
      const number = ++diffRequest.current;
      props.onCommitDiffOpen?.();
      setCommitDiff({ file, parent, answer: null, loading: true });
      props.clearMessages();
      BackendGateway.getCommitFileDiff(repoPath, selectedHash, file.path, parent, file.oldPath).then(
        (value) => {
          if (number === diffRequest.current) setCommitDiff((current) => current && { ...current, answer: readCommitFileDiff(value), loading: false });
        },
        (error) => {
          if (number !== diffRequest.current) return;
          showMessage(errorMessage(error), "error");
          setCommitDiff((current) => current && { ...current, loading: false });
        },
      );
    },
    // The host's callbacks are stable for the panel's life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [repoPath, selectedHash, showMessage],
  );

  const closeCommitDiff = () => {
    diffRequest.current += 1;
    setCommitDiff(null);
  };

  if (loading) {
    return (
      <div className="commit-detail is-loading" role="region" aria-label="Detalle del commit" aria-busy="true">
        <div className="diff-loading" role="status" aria-label="Cargando detalle del commit">
          <span />
          <span />
          <span />
        </div>
      </div>
    );
  }
  if (!detail) {
    return selectedHash ? (
      <div className="commit-detail is-empty" role="region" aria-label="Detalle del commit">
        <p>No se pudo cargar el detalle del commit.</p>
      </div>
    ) : (
      <div className="commit-detail is-empty" role="region" aria-label="Detalle del commit">
        <IconGitCommit size={22} aria-hidden="true" />
        <p>Selecciona un commit para ver sus detalles.</p>
      </div>
    );
  }

  const remoteNames = props.remotes.map((remote) => remote.name);
  const currentBranch = props.branches.find((branch) => branch.current);
  const busy = props.dataLoading || !!props.commitAction;
  const refs = entry?.refs ?? [];
  const isHead = refs.some((ref) => ref.trim() === "HEAD" || ref.trim().startsWith("HEAD -> "));
  const published = refs.some((ref) => remoteNames.some((name) => ref.trim() === name || ref.trim().startsWith(`${name}/`)));
  const unpushed = !currentBranch?.upstream || currentBranch.ahead > 0;
  const canEdit = isHead && !published && unpushed && !props.commitAction;
  const body = detail.body;
  const firstParent = detail.parents[0] ?? null;
  const editing = edit !== null && edit.hash === detail.hash;
  const saving = props.commitAction === "edit";

  const startEdit = () => {
    setEdit({ hash: detail.hash, text: [detail.subject, body].filter((part) => part.trim() !== "").join("\n\n") });
  };

  const saveEdit = async () => {
    if (!repoPath || !edit || edit.text.trim() === "") return;
    props.onCommitActionChange("edit");
    const progress = props.showProgress("Actualizando mensaje…", "Guardando el nuevo mensaje del commit.");
    try {
      await BackendGateway.editCommitMessage(repoPath, detail.hash, edit.text);
      await props.reloadRepository({ selectHead: true });
      setEdit(null);
      progress.success("Mensaje del commit actualizado.");
    } catch (error) {
      progress.error(errorMessage(error));
    } finally {
      props.onCommitActionChange(null);
    }
  };

  const revertEntry: HistoryEntry = entry ?? {
    hash: detail.hash,
    shortHash: detail.shortHash,
    parents: detail.parents,
    subject: detail.subject,
    refs: [],
    authorName: detail.authorName,
    authorEmail: detail.authorEmail,
    authoredAt: detail.authoredAt,
    changedFiles: [],
  };

  return (
    <div className="commit-detail" role="region" aria-label="Detalle del commit">
      <div className="commit-detail-top">
        <span className="commit-detail-id">COMMIT: {detail.shortHash}</span>
        <button
          ref={actionsButton}
          type="button"
          className="commit-actions-button"
          aria-label="Acciones del commit"
          aria-haspopup="menu"
          aria-expanded={actionsMenu !== null}
          disabled={busy}
          onClick={() => {
            const box = actionsButton.current?.getBoundingClientRect();
            setActionsMenu({ x: box ? box.left : 0, y: box ? box.bottom + 4 : 0 });
          }}
        >
          <IconDots size={16} aria-hidden="true" />
        </button>
      </div>
      <h2 className="commit-detail-subject">{detail.subject === "" ? "Sin mensaje" : detail.subject}</h2>
      {body.trim() !== "" && (
        <div className="commit-detail-body" role="region" aria-label="Descripción completa del commit" tabIndex={0}>
          {body}
        </div>
      )}
      <div className="commit-detail-author">
        <CommitAuthorAvatar
          name={detail.authorName}
          email={detail.authorEmail}
          size="large"
          repoPath={repoPath}
          commitHash={detail.hash}
          onOpenProfile={(url, provider) => void props.openExternalLink(url, `Perfil de ${provider}`)}
        />
        <div>
          <strong>{detail.authorName.trim() === "" ? "Autor desconocido" : detail.authorName}</strong>
          <span className="commit-detail-date">{formatCommitDate(detail.authoredAt)}</span>
        </div>
      </div>
      <div className="commit-detail-sha">
        <span>SHA</span>
        <code title={detail.hash}>{detail.hash}</code>
      </div>
      <hr />
      <div className="commit-detail-refs">
        <span className="commit-detail-caption">Referencias</span>
        {refs.length > 0 ? (
          <ReferenceChips references={refs} currentBranch={props.status?.branch ?? ""} remoteNames={remoteNames} visibleLimit={null} />
        ) : (
          <span className="commit-detail-muted">Sin referencias</span>
        )}
      </div>
      {editing && (
        <form
          className="commit-edit-form"
          onSubmit={(event) => {
            event.preventDefault();
            void saveEdit();
          }}
        >
          <label htmlFor="commit-edit-message">Editar mensaje</label>
          <textarea
            id="commit-edit-message"
            rows={3}
            maxLength={65536}
            spellCheck={false}
            value={edit.text}
            onChange={(event) => setEdit({ hash: detail.hash, text: event.target.value })}
          />
          <div className="commit-edit-actions">
            <button type="button" disabled={!!props.commitAction} onClick={() => setEdit(null)}>
              Cancelar
            </button>
            <button type="submit" disabled={!!props.commitAction || edit.text.trim() === ""}>
              <IconCheck size={14} aria-hidden="true" /> {saving ? "Guardando…" : "Guardar mensaje"}
            </button>
          </div>
        </form>
      )}
      <div className="commit-detail-files">
        <span className="commit-detail-caption">
          Archivos modificados <span className="commit-detail-count">{detail.files.length}</span>
        </span>
        {detail.files.length === 0 ? (
          <p className="commit-detail-muted">Este commit no reporta archivos modificados.</p>
        ) : (
          <CommitFileTree
            repoPath={repoPath ?? ""}
            files={detail.files}
            compactPaths={props.compactFileTreePaths ?? false}
            diffLoading={commitDiff?.loading ?? false}
            canOpenDiff={!!selectedHash}
            onOpenDiff={(file) => openCommitFileDiff(file, firstParent)}
            showMessage={showMessage}
          />
        )}
      </div>

      {actionsMenu && (
        <ContextMenu
          label="Acciones del commit"
          x={actionsMenu.x}
          y={actionsMenu.y}
          onClose={() => setActionsMenu(null)}
          items={[
            {
              label: "Editar mensaje",
              icon: <IconEdit size={14} aria-hidden="true" />,
              disabled: busy || !canEdit,
              hint: canEdit ? undefined : "Solo está disponible para el commit HEAD no publicado",
              action: startEdit,
            },
            {
              label: "Copiar SHA",
              icon: <IconCopy size={14} aria-hidden="true" />,
              disabled: busy,
              action: () =>
                (navigator.clipboard ? navigator.clipboard.writeText(detail.hash) : Promise.reject(new Error("clipboard"))).then(
                  () => showMessage("SHA copiado.", "success"),
                  () => showMessage("No se pudo copiar el SHA.", "error"),
                ),
            },
            {
              label: "Revertir commit",
              icon: <IconArrowBackUp size={14} aria-hidden="true" />,
              danger: true,
              disabled: busy,
              action: () => props.onRevert(revertEntry),
            },
          ]}
        />
      )}

      {commitDiff && (
        <DiffModal
          eyebrow={`Commit ${detail.shortHash}`}
          path={commitDiff.file.path}
          onClose={closeCommitDiff}
          details={
            <>
              <span className="diff-modal-subject">{detail.subject === "" ? "Commit histórico" : detail.subject}</span>
              {detail.parents.length > 1 ? (
                <label className="diff-modal-parent">
                  Comparar con{" "}
                  <select
                    aria-label="Elegir padre del commit merge"
                    disabled={commitDiff.loading}
                    value={commitDiff.parent ?? ""}
                    onChange={(event) => openCommitFileDiff(commitDiff.file, event.target.value === "" ? null : event.target.value)}
                  >
                    {detail.parents.map((parent, index) => (
                      <option key={parent} value={parent}>
                        Padre {index + 1} · {parent.slice(0, 7)}
                      </option>
                    ))}
                  </select>
                </label>
              ) : detail.parents.length === 1 ? (
                <span className="diff-modal-parent">Base {detail.parents[0].slice(0, 7)}</span>
              ) : (
                <span className="diff-modal-parent">Commit raíz</span>
              )}
            </>
          }
        >
          {commitDiff.loading ? (
            <DiffLoading />
          ) : commitDiff.answer ? (
            <DiffViewer
              rawDiff={commitDiff.answer.diff}
              filePath={commitDiff.answer.path}
              contents={commitDiff.answer.contents}
              previewRequest={{
                repoPath: repoPath ?? "",
                filePath: commitDiff.answer.path,
                oldPath: commitDiff.file.oldPath,
                source: "commit",
                commitHash: commitDiff.answer.commitHash,
                parentHash: commitDiff.answer.parentHash,
              }}
              onOpenLink={(url, label) => void props.openExternalLink(url, label)}
              emptyMessage="Este commit no tiene un diff textual disponible para este archivo."
            />
          ) : (
            <p className="diff-empty">No se pudo cargar la diferencia del commit.</p>
          )}
        </DiffModal>
      )}
    </div>
  );
}
