import { memo, type KeyboardEvent, type MouseEvent } from "react";
import { CommitAuthorAvatar, ReferenceChips, branchReferencesOnly, fileCount, formatCommitDate } from "../shared/commits";
import type { HistoryEntry } from "../shared/repository";
import { CommitGraphRail, type GraphRow, type LineStyle, type RemoteHistoryLanes } from "./graph";

export interface CommitRowProps {
  entry: HistoryEntry;
  /** Place among the list's options (from 1) and their number, for assistive technology. */
  position: number;
  setSize: number;
  selected: boolean;
  remotePending: boolean;
  showReferences: boolean;
  currentBranch: string;
  remoteNames: readonly string[];
  /** The graph row of the entry's position in the whole history. */
  graphRow: GraphRow | undefined;
  rowIndex: number;
  laneCount: number;
  lineStyle: LineStyle;
  remote: RemoteHistoryLanes;
  headRowIndex: number | null;
  worktreeX: number;
  showWorktreeLine: boolean;
  bitbucketRepository: string | null;
  /** These three keep their identity across renders, so unchanged rows are not rendered again. */
  onSelect: (hash: string, clearMessages: boolean) => void;
  onMenu: (event: MouseEvent, entry: HistoryEntry) => void;
  onOpenProfile: (url: string, provider: string) => void;
}

/** One commit of the history list: references and short hash, graph cell, subject and meta. */
export const CommitRow = memo(function CommitRow(props: CommitRowProps) {
  const { entry, onSelect } = props;
  const references = props.showReferences ? entry.refs : branchReferencesOnly(entry.refs, props.currentBranch, props.remoteNames);
  const name = entry.authorName.trim() === "" ? "Autor desconocido" : entry.authorName;
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onSelect(entry.hash, true);
    }
  };
  return (
    <div
      role="option"
      tabIndex={0}
      aria-selected={props.selected}
      aria-posinset={props.position}
      aria-setsize={props.setSize}
      data-hash={entry.hash}
      data-row-key={entry.hash}
      className={`history-row${props.selected ? " is-selected" : ""}${props.remotePending ? " is-remote-pending" : ""}`}
      onClick={() => onSelect(entry.hash, true)}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => props.onMenu(event, entry)}
    >
      <span className="history-cell-refs">
        {(props.showReferences || references.length > 0) && (
          <ReferenceChips references={references} currentBranch={props.currentBranch} remoteNames={props.remoteNames} />
        )}
        <span className="history-hash">{entry.shortHash}</span>
      </span>
      <span className="history-cell-graph">
        {props.graphRow && (
          <CommitGraphRail
            row={props.graphRow}
            laneCount={props.laneCount}
            lineStyle={props.lineStyle}
            hash={entry.hash}
            parents={entry.parents}
            remote={props.remote}
            rowIndex={props.rowIndex}
            headRowIndex={props.headRowIndex}
            worktreeX={props.worktreeX}
            showWorktreeLine={props.showWorktreeLine}
          />
        )}
      </span>
      <span className="history-cell-text">
        <span className="history-subject" title={entry.subject}>
          {entry.subject === "" ? "Sin mensaje" : entry.subject}
        </span>
        <span className="history-meta">
          <CommitAuthorAvatar
            name={entry.authorName}
            email={entry.authorEmail}
            size="small"
            repoPath={props.bitbucketRepository}
            commitHash={entry.hash}
            onOpenProfile={props.onOpenProfile}
          />
          <span className="history-author" title={entry.authorEmail ? `${name} · ${entry.authorEmail}` : name}>
            {name}
          </span>
          {entry.authoredAt !== "" && <time dateTime={entry.authoredAt}>{formatCommitDate(entry.authoredAt)}</time>}
          {entry.changedFiles.length > 0 && <span>{fileCount(entry.changedFiles.length)}</span>}
        </span>
      </span>
    </div>
  );
});
