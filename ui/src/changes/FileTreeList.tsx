import { IconChevronDown, IconChevronRight, IconFolder } from "@tabler/icons-react";
import { useState, type ReactNode } from "react";
import type { StatusEntry } from "../shared/repository";
import { statusLetter, type FolderNode, type TreeNode } from "./fileLists";

export interface FileTreeListProps {
  nodes: readonly TreeNode[];
  label: string;
  /** The buttons of one file row. */
  renderActions: (entry: StatusEntry) => ReactNode;
  onOpen?: (entry: StatusEntry) => void;
  onFileMenu?: (entry: StatusEntry, x: number, y: number) => void;
  onFolderMenu?: (folder: FolderNode, x: number, y: number) => void;
  selectedPath?: string | null;
}

function FileRow({ entry, name, depth, props }: { entry: StatusEntry; name: string; depth: number; props: FileTreeListProps }) {
  const { letter, title } = statusLetter(entry.kind);
  return (
    <li
      className={`file-row${props.selectedPath === entry.path ? " is-selected" : ""}`}
      style={{ paddingLeft: 8 + depth * 14 }}
      data-path={entry.path}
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

function FolderRow({ folder, depth, props }: { folder: FolderNode; depth: number; props: FileTreeListProps }) {
  const [open, setOpen] = useState(true);
  return (
    <li className="folder-row" data-folder={folder.path}>
      <button
        type="button"
        className="folder-row-head"
        style={{ paddingLeft: 8 + depth * 14 }}
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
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
      {open && <Level nodes={folder.children} depth={depth + 1} props={props} />}
    </li>
  );
}

function Level({ nodes, depth, props }: { nodes: readonly TreeNode[]; depth: number; props: FileTreeListProps }) {
  return (
    <ul className="file-tree-level">
      {nodes.map((node) =>
        node.type === "folder" ? (
          <FolderRow key={`d:${node.path}`} folder={node} depth={depth} props={props} />
        ) : (
          <FileRow key={`f:${node.entry.path}`} entry={node.entry} name={node.name} depth={depth} props={props} />
        ),
      )}
    </ul>
  );
}

/** A list of changed files drawn as a folder tree. */
export function FileTreeList(props: FileTreeListProps) {
  return (
    <div className="file-tree" role="group" aria-label={props.label}>
      <Level nodes={props.nodes} depth={0} props={props} />
    </div>
  );
}
