// The changed files of a commit as a tree of folders.

import type { ChangedFile } from "../shared/backend/clients";
import { looseCollator } from "../shared/commits";

export type { ChangedFile };

export interface FolderNode {
  kind: "folder";
  name: string;
  path: string;
  children: TreeNode[];
}

export interface FileNode {
  kind: "file";
  name: string;
  file: ChangedFile;
}

export type TreeNode = FolderNode | FileNode;

function sortLevel(nodes: TreeNode[]): TreeNode[] {
  const folders = nodes.filter((node): node is FolderNode => node.kind === "folder");
  const files = nodes.filter((node): node is FileNode => node.kind === "file");
  const byName = (left: TreeNode, right: TreeNode) => looseCollator.compare(left.name, right.name);
  for (const folder of folders) folder.children = sortLevel(folder.children);
  return [...folders.sort(byName), ...files.sort(byName)];
}

function compact(nodes: TreeNode[]): TreeNode[] {
  return nodes.map((node) => {
    if (node.kind === "file") return node;
    let folder = node;
    while (folder.children.length === 1 && folder.children[0].kind === "folder") {
      const only: FolderNode = folder.children[0];
      folder = { kind: "folder", name: `${folder.name}/${only.name}`, path: only.path, children: only.children };
    }
    return { ...folder, children: compact(folder.children) };
  });
}

export function buildFileTree(files: readonly ChangedFile[], compactPaths: boolean): TreeNode[] {
  const root: TreeNode[] = [];
  for (const file of files) {
    const parts = file.path.split(/[/\\]+/).filter((part) => part !== "");
    if (parts.length === 0) continue;
    let level = root;
    parts.slice(0, -1).forEach((part, index) => {
      let folder = level.find((node): node is FolderNode => node.kind === "folder" && node.name === part);
      if (!folder) {
        folder = { kind: "folder", name: part, path: parts.slice(0, index + 1).join("/"), children: [] };
        level.push(folder);
      }
      level = folder.children;
    });
    level.push({ kind: "file", name: parts[parts.length - 1], file });
  }
  const sorted = sortLevel(root);
  return compactPaths ? compact(sorted) : sorted;
}

export function countFiles(node: TreeNode): number {
  return node.kind === "file" ? 1 : node.children.reduce((sum, child) => sum + countFiles(child), 0);
}
