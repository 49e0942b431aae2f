import { IconChevronDown, IconChevronRight, IconFolder } from "@tabler/icons-react";
import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import { useRowWindow } from "../shared/rowWindow";
import type { StatusEntry } from "../shared/repository";
import { flattenTree, statusLetter, type FolderNode, type TreeNode } from "./fileLists";

export interface FileTreeListProps {
  nodes: readonly TreeNode[];
  label: string;
  /** The buttons of one file row. */
  renderActions: (entry: StatusEntry) => ReactNode;
  onOpen?: (entry: StatusEntry) => void;
  onFileMenu?: (entry: StatusEntry, x: number, y: number) => void;
  onFolderMenu?: (folder: FolderNode, x: number, y: number) => void;
  selectedPath?: string | null;
  /**
   * The scroll area the list sits in (null until it is mounted). With it, a long list mounts
   * only the rows near the scrolled-to part (positioned, as the rows' offsets are measured from
   * it); without it the whole tree is drawn.
   */
  scrollElement?: HTMLElement | null;
}

/** Lists with more rows than this are windowed when their scroll area is known. */
export const WINDOWED_FROM_ROWS = 300;
/** The height of a row before it is measured. */
const ROW_ESTIMATE_PX = 26;

type Toggle = (path: string) => void;

function FileRow({ entry, name, depth, props }: { entry: StatusEntry; name: string; depth: number; props: FileTreeListProps }) {
  const { letter, title } = statusLetter(entry.kind);
  return (
    <li
      className={`file-row${props.selectedPath === entry.path ? " is-selected" : ""}`}
      style={{ paddingLeft: 8 + depth * 14 }}
      data-path={entry.path}
      data-row-key={`f:${entry.path}`}
      onContextMenu={(event) => {
        if (!props.onFileMenu) return;
        event.preventDefault();
        props.onFileMenu(entry, event.clientX, event.clientY);
      }}
    >
      <button type="button" className="file-row-open" title={entry.path} onClick={() => props.onOpen?.(entry)}>
        <span className={`file-status is-${entry.kind}`} title={title}>
          {letter}
        </span>
        <span className="file-name">{name}</span>
        {entry.oldPath && <span className="file-old-path">desde {entry.oldPath}</span>}
      </button>
      <span className="file-row-actions">{props.renderActions(entry)}</span>
    </li>
  );
}

function FolderHead({ folder, depth, open, onToggle, props }: { folder: FolderNode; depth: number; open: boolean; onToggle: Toggle; props: FileTreeListProps }) {
  return (
    <button
      type="button"
      className="folder-row-head"
      style={{ paddingLeft: 8 + depth * 14 }}
      aria-expanded={open}
      onClick={() => onToggle(folder.path)}
      onContextMenu={(event) => {
        if (!props.onFolderMenu) return;
        event.preventDefault();
        props.onFolderMenu(folder, event.clientX, event.clientY);
      }}
    >
      {open ? <IconChevronDown size={13} aria-hidden="true" /> : <IconChevronRight size={13} aria-hidden="true" />}
      <IconFolder size={14} aria-hidden="true" />
      <span>{folder.name}</span>
    </button>
  );
}

interface LevelProps {
  nodes: readonly TreeNode[];
  depth: number;
  closed: ReadonlySet<string>;
  onToggle: Toggle;
  props: FileTreeListProps;
}

function Level({ nodes, depth, closed, onToggle, props }: LevelProps) {
  return (
    <ul className="file-tree-level">
      {nodes.map((node) =>
        node.type === "folder" ? (
          <li key={`d:${node.path}`} className="folder-row" data-folder={node.path}>
            <FolderHead folder={node} depth={depth} open={!closed.has(node.path)} onToggle={onToggle} props={props} />
            {!closed.has(node.path) && <Level nodes={node.children} depth={depth + 1} closed={closed} onToggle={onToggle} props={props} />}
          </li>
        ) : (
          <FileRow key={`f:${node.entry.path}`} entry={node.entry} name={node.name} depth={depth} props={props} />
        ),
      )}
    </ul>
  );
}

/** A long list drawn flat, folders as rows of their own, only the rows near the scrolled-to part mounted. */
function WindowedLevel({ nodes, closed, onToggle, props, scrollElement }: Omit<LevelProps, "depth"> & { scrollElement: HTMLElement | null }) {
  const rows = useMemo(() => flattenTree(nodes, closed), [nodes, closed]);
  const keys = useMemo(() => rows.map((row) => row.key), [rows]);
  const start = useRef<HTMLLIElement>(null);
  const segments = useRowWindow(scrollElement, start, keys, ROW_ESTIMATE_PX);
  return (
    <ul className="file-tree-level">
      <li ref={start} className="file-tree-gap" aria-hidden="true" />
      {segments.map((segment) => {
        if (segment.kind === "gap") return <li key={segment.key} className="file-tree-gap" style={{ height: segment.height }} aria-hidden="true" />;
        const row = rows[segment.index];
        if (row.node.type === "file") return <FileRow key={row.key} entry={row.node.entry} name={row.node.name} depth={row.depth} props={props} />;
        return (
          <li key={row.key} className="folder-row" data-folder={row.node.path} data-row-key={row.key}>
            <FolderHead folder={row.node} depth={row.depth} open={!closed.has(row.node.path)} onToggle={onToggle} props={props} />
          </li>
        );
      })}
    </ul>
  );
}

/** A list of changed files drawn as a folder tree. */
export function FileTreeList(props: FileTreeListProps) {
  // The folders the user closed; every folder starts open.
  const [closed, setClosed] = useState<ReadonlySet<string>>(() => new Set());
  const onToggle = useCallback((path: string) => {
    setClosed((current) => {
      const next = new Set(current);
      if (!next.delete(path)) next.add(path);
      return next;
    });
  }, []);
  // Until the scroll area is mounted (null) the window follows the window's height, so the
  // first frame of a long list holds only its first rows too.
  const windowed = props.scrollElement !== undefined;
  const long = useMemo(() => windowed && countRows(props.nodes, WINDOWED_FROM_ROWS) > WINDOWED_FROM_ROWS, [windowed, props.nodes]);
  return (
    <div className="file-tree" role="group" aria-label={props.label}>
      {long ? (
        <WindowedLevel nodes={props.nodes} closed={closed} onToggle={onToggle} props={props} scrollElement={props.scrollElement ?? null} />
      ) : (
        <Level nodes={props.nodes} depth={0} closed={closed} onToggle={onToggle} props={props} />
      )}
    </div>
  );
}

/** The number of rows of the open tree, counted up to just past `limit`. */
function countRows(nodes: readonly TreeNode[], limit: number): number {
  let count = 0;
  const walk = (level: readonly TreeNode[]) => {
    for (const node of level) {
      if (count > limit) return;
      count++;
      if (node.type === "folder") walk(node.children);
    }
  };
  walk(nodes);
  return count;
}
