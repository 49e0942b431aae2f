import { memo, useRef, type MouseEvent } from "react";
import type { HistoryEntry } from "../shared/repository";
import { CommitRow } from "./CommitRow";
import type { CommitGraphLayout, LineStyle, RemoteHistoryLanes } from "./graph";
import { useRowWindow } from "../shared/rowWindow";

export interface HistoryRowsProps {
  /** The scroll area the rows sit in (null until it is shown). */
  listElement: HTMLElement | null;
  /** The filtered entries, newest first, and their hashes in the same order. */
  visible: readonly HistoryEntry[];
  visibleKeys: readonly string[];
  /** Changes with the search and the filters: the list then goes back to its top. */
  searchKey: string;
  /** The least height of a row, the estimate for rows not measured yet. */
  rowHeight: number;
  /** Position of each hash in the whole history, which the graph rows follow. */
  rowIndex: ReadonlyMap<string, number>;
  layout: CommitGraphLayout;
  remote: RemoteHistoryLanes;
  lineStyle: LineStyle;
  /** The working-tree row comes first among the options. */
  dirty: boolean;
  optionCount: number;
  selectedHash: string | null;
  showReferences: boolean;
  currentBranch: string;
  remoteNames: readonly string[];
  headRow: number | null;
  worktreeX: number;
  showWorktreeLine: boolean;
  bitbucketRepository: string | null;
  onSelect: (hash: string, clearMessages: boolean) => void;
  onMenu: (event: MouseEvent, entry: HistoryEntry) => void;
  onOpenProfile: (url: string, provider: string) => void;
}

/**
 * The commit rows of the list, windowed: only the rows near the scrolled-to part are mounted.
 * The window lives here rather than in the view, so following the scroll renders these rows
 * and not the toolbar, the filters and the header around them.
 */
export const HistoryRows = memo(function HistoryRows(props: HistoryRowsProps) {
  const { visible, rowIndex, layout, remote } = props;
  const rowsStartRef = useRef<HTMLDivElement>(null);
  const segments = useRowWindow(props.listElement, rowsStartRef, props.visibleKeys, props.rowHeight, props.searchKey);
  return (
    <>
      <div ref={rowsStartRef} aria-hidden="true" />
      {segments.map((segment) => {
        if (segment.kind === "gap") return <div key={segment.key} className="history-rows-gap" style={{ height: segment.height }} aria-hidden="true" />;
        const entry = visible[segment.index];
        const index = rowIndex.get(entry.hash) ?? 0;
        return (
          <CommitRow
            key={entry.hash}
            entry={entry}
            position={segment.index + 1 + (props.dirty ? 1 : 0)}
            setSize={props.optionCount}
            selected={props.selectedHash === entry.hash}
            remotePending={remote.remoteOnlyHashes.has(entry.hash)}
            showReferences={props.showReferences}
            currentBranch={props.currentBranch}
            remoteNames={props.remoteNames}
            graphRow={layout.rows[index]}
            rowIndex={index}
            laneCount={layout.laneCount}
            lineStyle={props.lineStyle}
            remote={remote}
            headRowIndex={props.headRow}
            worktreeX={props.worktreeX}
            showWorktreeLine={props.showWorktreeLine}
            bitbucketRepository={props.bitbucketRepository}
            onSelect={props.onSelect}
            onMenu={props.onMenu}
            onOpenProfile={props.onOpenProfile}
          />
        );
      })}
    </>
  );
});
