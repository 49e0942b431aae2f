import { IconChevronDown, IconChevronRight, IconCopy, IconExternalLink, IconFileDiff, IconFolder, IconFolderOpen } from "@tabler/icons-react";
import { useMemo, useState, type MouseEvent } from "react";
import { presentFailure } from "../shared/backend";
import { repositoryClient } from "../shared/backend/clients";
import { changedFileStatusLabel, copyText } from "../shared/commits";
import { ContextMenu, type ContextMenuItem } from "../shared/menu/ContextMenu";
import type { ShowMessage } from "../shared/notify";
import { buildFileTree, countFiles, type ChangedFile, type TreeNode } from "./fileTree";

export interface CommitFileTreeProps {
  repoPath: string;
  files: readonly ChangedFile[];
  compactPaths: boolean;
  /** A diff is loading in the diff modal: the rows wait. */
  diffLoading: boolean;
  canOpenDiff: boolean;
  onOpenDiff: (file: ChangedFile) => void;
  showMessage: ShowMessage;
}

export function StatusBadge({ status }: { status: string }) {
  const letter = status === "" ? "M" : status;
  return (
    <span className={`status-badge is-${letter.toLowerCase()}`} title={changedFileStatusLabel(letter)}>
      {letter}
    </span>
  );
}

type Menu = { x: number; y: number; file: ChangedFile } | { x: number; y: number; folder: string };

/** The changed files of a commit as a tree; a file opens its diff. */
export function CommitFileTree({ repoPath, files, compactPaths, diffLoading, canOpenDiff, onOpenDiff, showMessage }: CommitFileTreeProps) {
  const tree = useMemo(() => buildFileTree(files, compactPaths), [files, compactPaths]);
  const [closed, setClosed] = useState<ReadonlySet<string>>(new Set());
  const [menu, setMenu] = useState<Menu | null>(null);

  const copyPath = (path: string) => void copyText(path, showMessage, "Ruta copiada.", "No se pudo copiar la ruta.");
  const open = (path: string, showInFolder: boolean, failure: string) => {
    repositoryClient.openFile(repoPath, path, showInFolder).catch((error) => {
      const shown = presentFailure(error);
      showMessage(failure, "error", shown.text, undefined, shown.detail === undefined ? undefined : { details: shown.detail });
    });
  };
  const onMenu = (event: MouseEvent, target: { file: ChangedFile } | { folder: string }) => {
    event.preventDefault();
    event.stopPropagation();
    setMenu({ x: event.clientX, y: event.clientY, ...target });
  };

  const render = (nodes: TreeNode[], depth: number) =>
    nodes.map((node) => {
      if (node.kind === "folder") {
        const isOpen = !closed.has(node.path);
        return (
          <li key={`d:${node.path}`} role="treeitem" aria-expanded={isOpen}>
            <button
              type="button"
              className="file-tree-folder"
              style={{ paddingLeft: 8 + depth * 14 }}
              title={node.path}
              onClick={() =>
                setClosed((current) => {
                  const next = new Set(current);
                  if (next.has(node.path)) next.delete(node.path);
                  else next.add(node.path);
                  return next;
                })
              }
              onContextMenu={(event) => onMenu(event, { folder: node.path })}
            >
              {isOpen ? <IconChevronDown size={13} aria-hidden="true" /> : <IconChevronRight size={13} aria-hidden="true" />}
              {isOpen ? <IconFolderOpen size={14} aria-hidden="true" /> : <IconFolder size={14} aria-hidden="true" />}
              <span className="file-tree-name">{node.name}</span>
              <span className="file-tree-count">{countFiles(node)}</span>
            </button>
            {isOpen && <ul role="group">{render(node.children, depth + 1)}</ul>}
          </li>
        );
      }
      const file = node.file;
      return (
        <li key={`f:${file.path}`} role="treeitem">
          <button
            type="button"
            className="file-tree-file"
            style={{ paddingLeft: 8 + depth * 14 }}
            aria-label={`Ver diferencias de ${file.path}`}
            title={file.oldPath ? `${file.oldPath} → ${file.path}` : file.path}
            disabled={diffLoading}
            onClick={() => onOpenDiff(file)}
            onContextMenu={(event) => onMenu(event, { file })}
          >
            <StatusBadge status={file.status} />
            <span className="file-tree-label">
              <span className="file-tree-name">{node.name}</span>
              {file.oldPath && <span className="file-tree-old">desde {file.oldPath}</span>}
            </span>
            <IconChevronRight size={13} aria-hidden="true" />
          </button>
        </li>
      );
    });

  const menuItems = (current: Menu): ContextMenuItem[] =>
    "file" in current
      ? [
          { label: "Abrir diff", icon: <IconFileDiff size={14} aria-hidden="true" />, disabled: !canOpenDiff || diffLoading, action: () => onOpenDiff(current.file) },
          { label: "Abrir archivo local", icon: <IconExternalLink size={14} aria-hidden="true" />, action: () => open(current.file.path, false, "No se pudo abrir el archivo local.") },
          { label: "Mostrar en carpeta", icon: <IconFolder size={14} aria-hidden="true" />, action: () => open(current.file.path, true, "No se pudo mostrar el archivo en su carpeta.") },
          { label: "Copiar ruta", icon: <IconCopy size={14} aria-hidden="true" />, separatorBefore: true, action: () => copyPath(current.file.path) },
        ]
      : [
          { label: "Abrir carpeta", icon: <IconFolderOpen size={14} aria-hidden="true" />, action: () => open(current.folder, true, "No se pudo abrir la carpeta local.") },
          { label: "Copiar ruta", icon: <IconCopy size={14} aria-hidden="true" />, action: () => copyPath(current.folder) },
        ];

  return (
    <>
      <ul className="file-tree" role="tree" aria-label="Archivos modificados del commit">
        {render(tree, 0)}
      </ul>
      {menu && (
        <ContextMenu
          label={"file" in menu ? "Archivo del commit" : "Carpeta del commit"}
          subtitle={"file" in menu ? menu.file.path : menu.folder}
          x={menu.x}
          y={menu.y}
          items={menuItems(menu)}
          onClose={() => setMenu(null)}
        />
      )}
    </>
  );
}
