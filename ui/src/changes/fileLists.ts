// Which status entries each list of the changes panel shows, and the folder
// tree the lists are drawn as.

import type { StatusEntry } from "../shared/repository";
import { isStaged, isUnstaged } from "../shared/workingTree";

export { isStaged, isUnstaged } from "../shared/workingTree";

export function stagedEntries(files: readonly StatusEntry[]): StatusEntry[] {
  return files.filter(isStaged);
}

export function unstagedEntries(files: readonly StatusEntry[]): StatusEntry[] {
  return files.filter(isUnstaged);
}

/**
 * The history view's split: staged as above, and every entry with something left to stage
 * (conflicts included). A file with staged and unstaged changes is in both, as in Cambios, so
 * what a commit would leave out is never hidden.
 */
export function workingTreeSplit(files: readonly StatusEntry[]): { staged: StatusEntry[]; other: StatusEntry[] } {
  const staged = files.filter(isStaged);
  return { staged, other: files.filter((entry) => !isStaged(entry) || isUnstaged(entry)) };
}

export function statusLetter(kind: string): { letter: string; title: string } {
  switch (kind) {
    case "added":
      return { letter: "A", title: "Añadido" };
    case "deleted":
      return { letter: "D", title: "Eliminado" };
    case "renamed":
      return { letter: "R", title: "Renombrado" };
    case "untracked":
      return { letter: "?", title: "No seguido" };
    case "conflict":
      return { letter: "U", title: "Conflicto" };
    default:
      return { letter: "M", title: "Modificado" };
  }
}

/** Case-insensitive match of the path or the old path. */
export function matchesSearch(entry: StatusEntry, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === "") return true;
  return entry.path.toLowerCase().includes(needle) || (entry.oldPath?.toLowerCase().includes(needle) ?? false);
}

export interface FolderNode {
  type: "folder";
  /** The shown name; "a/b" when compact paths merged single-folder chains. */
  name: string;
  /** The folder's path from the repository root, "/"-separated. */
  path: string;
  children: TreeNode[];
}

export interface FileNode {
  type: "file";
  name: string;
  entry: StatusEntry;
}

export type TreeNode = FolderNode | FileNode;

const collator = new Intl.Collator("es", { sensitivity: "base", numeric: false });

// Names made only of ASCII letters, digits, "-" and "." sort under that collation as their
// lower-case forms sort by code unit ("-" before ".", both before the digits, the digits before
// the letters, case ignored), so they are compared without asking the collator: on a list of
// thousands of files the collator's comparisons are most of the tree's cost.
const PLAIN_NAME = /^[0-9A-Za-z.-]*$/;

/** The name's lower-case form when it sorts as that form does, else null. */
function plainKey(name: string): string | null {
  return PLAIN_NAME.test(name) ? name.toLowerCase() : null;
}

interface Keyed {
  node: TreeNode;
  key: string | null;
}

function byName(left: Keyed, right: Keyed): number {
  const a = left.node;
  const b = right.node;
  if (a.type !== b.type) return a.type === "folder" ? -1 : 1;
  const base =
    left.key !== null && right.key !== null
      ? left.key === right.key
        ? 0
        : left.key < right.key
          ? -1
          : 1
      : collator.compare(a.name, b.name);
  return base || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
}

function sortTree(nodes: TreeNode[]): TreeNode[] {
  const keyed = nodes.map((node): Keyed => ({ node, key: plainKey(node.name) }));
  keyed.sort(byName);
  for (let i = 0; i < keyed.length; i++) {
    const node = keyed[i].node;
    nodes[i] = node;
    if (node.type === "folder") sortTree(node.children);
  }
  return nodes;
}

function compact(nodes: TreeNode[]): TreeNode[] {
  return nodes.map((node) => {
    if (node.type === "file") return node;
    let folder = node;
    while (folder.children.length === 1 && folder.children[0].type === "folder") {
      const child = folder.children[0];
      folder = { type: "folder", name: `${folder.name}/${child.name}`, path: child.path, children: child.children };
    }
    return { ...folder, children: compact(folder.children) };
  });
}

/**
 * The entries as a folder tree: paths split on "/" and "\", folders before
 * files, each level sorted by name ignoring case and accents.
 */
export function buildFileTree(entries: readonly StatusEntry[], compactPaths = false): TreeNode[] {
  const root: TreeNode[] = [];
  // Every folder by its path: a level of thousands of folders is not searched for each file.
  const folders = new Map<string, FolderNode>();
  for (const entry of entries) {
    const parts = entry.path.split(/[/\\]/).filter((part) => part !== "");
    if (parts.length === 0) continue;
    let level = root;
    let path = "";
    for (const part of parts.slice(0, -1)) {
      path = path === "" ? part : `${path}/${part}`;
      let folder = folders.get(path);
      if (!folder) {
        folder = { type: "folder", name: part, path, children: [] };
        folders.set(path, folder);
        level.push(folder);
      }
      level = folder.children;
    }
    level.push({ type: "file", name: parts[parts.length - 1], entry });
  }
  const sorted = sortTree(root);
  return compactPaths ? compact(sorted) : sorted;
}

/** Entries whose path lies inside the folder. */
export function entriesInFolder(files: readonly StatusEntry[], folder: string): StatusEntry[] {
  const prefix = `${folder}/`;
  return files.filter((entry) => entry.path.startsWith(prefix));
}

/** One row of a tree drawn flat: a folder head or a file, at its depth. */
export interface FlatRow {
  key: string;
  depth: number;
  node: TreeNode;
}

/** The rows of the tree in drawing order, the children of closed folders left out. */
export function flattenTree(nodes: readonly TreeNode[], closed: ReadonlySet<string>): FlatRow[] {
  const rows: FlatRow[] = [];
  const walk = (level: readonly TreeNode[], depth: number) => {
    for (const node of level) {
      if (node.type === "file") {
        rows.push({ key: `f:${node.entry.path}`, depth, node });
        continue;
      }
      rows.push({ key: `d:${node.path}`, depth, node });
      if (!closed.has(node.path)) walk(node.children, depth + 1);
    }
  };
  walk(nodes, 0);
  return rows;
}
