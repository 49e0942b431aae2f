import { shortHash } from "../shared/commits/format";
import { DiffLoading, DiffModal, DiffViewer } from "../shared/diff";
import type { OpenExternalLink } from "../shared/links";
import type { CommitDetailState } from "./useCommitDetailState";

export interface CommitDiffModalProps {
  state: CommitDetailState;
  openExternalLink: OpenExternalLink;
}

/** The diff window of a changed file of a commit, open from `openCommitFileDiff` until it is closed. */
export function CommitDiffModal({ state, openExternalLink }: CommitDiffModalProps) {
  const { commitDiff, repoPath } = state;
  if (!commitDiff) return null;
  const { commit } = commitDiff;
  return (
    <DiffModal
      eyebrow={`Commit ${commit.shortHash}`}
      path={commitDiff.file.path}
      onClose={state.closeCommitDiff}
      details={
        <>
          <span className="diff-modal-subject">{commit.subject === "" ? "Commit histórico" : commit.subject}</span>
          {commit.parents.length > 1 ? (
            <label className="diff-modal-parent">
              Comparar con{" "}
              <select
                aria-label="Elegir padre del commit merge"
                disabled={commitDiff.loading}
                value={commitDiff.parent ?? ""}
                onChange={(event) => state.openCommitFileDiff(commitDiff.file, event.target.value === "" ? null : event.target.value)}
              >
                {commit.parents.map((parent, index) => (
                  <option key={parent} value={parent}>
                    Padre {index + 1} · {shortHash(parent)}
                  </option>
                ))}
              </select>
            </label>
          ) : commit.parents.length === 1 ? (
            <span className="diff-modal-parent">Base {shortHash(commit.parents[0])}</span>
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
          onOpenLink={(url, label) => void openExternalLink(url, label)}
          emptyMessage="Este commit no tiene un diff textual disponible para este archivo."
        />
      ) : (
        <p className="diff-empty">No se pudo cargar la diferencia del commit.</p>
      )}
    </DiffModal>
  );
}
