import { IconCheck, IconCopy, IconDots, IconEdit, IconArrowBackUp, IconGitCommit } from "@tabler/icons-react";
import { useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { commitClient } from "../shared/backend/clients";
import { CommitAuthorAvatar, ReferenceChips, copyCommitHash, formatCommitDate, isHeadReference, type CommitSelection } from "../shared/commits";
import type { OpenExternalLink } from "../shared/links";
import { ContextMenu } from "../shared/menu/ContextMenu";
import { failureOptions, type ShowMessage, type ShowProgress } from "../shared/notify";
import { liveUpstream, type GitBranch, type GitRemote, type HistoryEntry, type RepositoryStatus } from "../shared/repository";
import { CommitFileTree } from "./CommitFileTree";
import type { CommitDetailState } from "./useCommitDetailState";

export type { CommitDetail, CommitFileDiff } from "../shared/backend/clients";

export interface CommitDetailPanelProps {
  repoPath: string | null;
  selection: CommitSelection;
  /** The detail, the message edit and the commit diff, kept by the host (see `useCommitDetailState`). */
  state: CommitDetailState;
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
}

/** The right sidebar of the history while a commit is selected. */
export function CommitDetailPanel(props: CommitDetailPanelProps) {
  const { repoPath, selection, history, showMessage } = props;
  const selectedHash = selection?.kind === "commit" ? selection.hash : null;
  const entry = selectedHash ? history.find((item) => item.hash === selectedHash) ?? null : null;
  const { detail, loading, edit, setEdit, commitDiff, openCommitFileDiff } = props.state;
  const [actionsMenu, setActionsMenu] = useState<{ x: number; y: number } | null>(null);
  const actionsButton = useRef<HTMLButtonElement>(null);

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
  const isHead = refs.some(isHeadReference);
  const published = refs.some((ref) => remoteNames.some((name) => ref.trim() === name || ref.trim().startsWith(`${name}/`)));
  const unpushed = !currentBranch || !liveUpstream(currentBranch) || currentBranch.ahead > 0;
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
      await commitClient.editMessage(repoPath, detail.hash, edit.text);
      await props.reloadRepository({ selectHead: true });
      setEdit(null);
      progress.success("Mensaje del commit actualizado.", undefined, { record: true });
    } catch (error) {
      progress.error(errorMessage(error), undefined, failureOptions(error));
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
              action: () => void copyCommitHash(detail.hash, showMessage),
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

    </div>
  );
}
