// The sidebar's branch trees: local branch names split at "/" into folders and
// leaves, remote-tracking names grouped under their remote, and the rows a tree
// shows once its collapsed folders are left out.

import type { GitBranch, GitRemote } from "../shared/backend/clients/branches";

// One comparison for every level: letter case and accents are ignored.
const collator = new Intl.Collator("es", { sensitivity: "base", numeric: true });
export const compareNames = (left: string, right: string) => collator.compare(left, right);
const byLabel = <E extends { label: string }>(left: E, right: E) => compareNames(left.label, right.label);

type Entry<L> = { label: string; child?: Folder<L>; value?: L };

interface Folder<L> {
  folders: Map<string, Folder<L>>;
  leaves: { label: string; value: L }[];
  count: number;
  /** The folder's entries in display order, sorted on the first walk. */
  ordered?: Entry<L>[];
}

const emptyFolder = <L>(): Folder<L> => ({ folders: new Map(), leaves: [], count: 0 });

function place<L>(root: Folder<L>, segments: readonly string[], value: L) {
  let folder = root;
  folder.count += 1;
  for (const segment of segments.slice(0, -1)) {
    let next = folder.folders.get(segment);
    if (!next) {
      next = emptyFolder<L>();
      folder.folders.set(segment, next);
    }
    next.count += 1;
    folder = next;
  }
  folder.leaves.push({ label: segments[segments.length - 1], value });
}

export type BranchRow =
  | { kind: "folder"; key: string; label: string; depth: number; count: number; open: boolean }
  | { kind: "remote"; key: string; name: string; count: number; open: boolean }
  | { kind: "local"; key: string; label: string; depth: number; branch: GitBranch }
  | { kind: "remote-branch"; key: string; label: string; depth: number; name: string }
  | { kind: "empty-remote"; key: string; remote: string };

type LeafRow = Extract<BranchRow, { kind: "local" | "remote-branch" }>;

/**
 * Walks a folder in display order. `foldersFirst` puts every folder before the leaves
 * (the local tree); otherwise folders and leaves are mixed by name (the remote tree).
 */
function walk<L>(
  folder: Folder<L>,
  path: string,
  depth: number,
  collapsed: ReadonlySet<string>,
  foldersFirst: boolean,
  leafRow: (label: string, value: L, depth: number) => LeafRow,
  out: BranchRow[],
) {
  if (!folder.ordered) {
    const folders: Entry<L>[] = [...folder.folders.entries()].map(([label, child]) => ({ label, child }));
    const leaves: Entry<L>[] = [...folder.leaves];
    folder.ordered = foldersFirst ? [...folders.sort(byLabel), ...leaves.sort(byLabel)] : [...folders, ...leaves].sort(byLabel);
  }
  const entries = folder.ordered;
  for (const entry of entries) {
    if (entry.child) {
      const key = `${path}${entry.label}/`;
      const open = !collapsed.has(key);
      out.push({ kind: "folder", key, label: entry.label, depth, count: entry.child.count, open });
      if (open) walk(entry.child, key, depth + 1, collapsed, foldersFirst, leafRow, out);
    } else {
      out.push(leafRow(entry.label, entry.value as L, depth));
    }
  }
}

// The trees of the last lists shown, sorted once: opening or closing a folder only walks them again.
const localTrees = new WeakMap<readonly GitBranch[], Folder<GitBranch>>();
const remoteTrees = new WeakMap<readonly string[], { remotes: readonly GitRemote[]; nodes: Map<string, Folder<string>>; order: string[] }>();

/** The rows of the Local section: folders first on every level, then leaves. */
export function localBranchRows(branches: readonly GitBranch[], collapsed: ReadonlySet<string> = new Set()): BranchRow[] {
  let root = localTrees.get(branches);
  if (!root) {
    root = emptyFolder<GitBranch>();
    for (const branch of branches) place(root, branch.name.split("/"), branch);
    localTrees.set(branches, root);
  }
  const out: BranchRow[] = [];
  walk(root, "local:", 0, collapsed, true, (label, branch, depth) => ({ kind: "local", key: `local:${branch.name}`, label, depth, branch }), out);
  return out;
}

/** The remote a remote-tracking name belongs to: the longest remote name that prefixes it followed by "/". */
export function remoteOf(name: string, remoteNames: readonly string[]): string | null {
  let found: string | null = null;
  for (const remote of remoteNames) {
    if (name.startsWith(`${remote}/`) && (found === null || remote.length > found.length)) found = remote;
  }
  return found;
}

function remoteTree(names: readonly string[], remotes: readonly GitRemote[]) {
  const remoteNames = remotes.map((remote) => remote.name);
  const nodes = new Map<string, Folder<string>>();
  for (const remote of remoteNames) nodes.set(remote, emptyFolder());
  for (const name of names) {
    const remote = remoteOf(name, remoteNames) ?? name.split("/")[0];
    const rest = name.slice(remote.length + 1);
    // Nothing after the remote, or an empty segment, makes no row.
    if (!name.startsWith(`${remote}/`) || rest.split("/").includes("")) continue;
    let node = nodes.get(remote);
    if (!node) {
      node = emptyFolder();
      nodes.set(remote, node);
    }
    place(node, rest.split("/"), name);
  }
  return { remotes, nodes, order: [...nodes.keys()].sort(compareNames) };
}

/**
 * The rows of the Remote section: one node per configured remote and per first segment
 * of a name no remote prefixes, each holding the rest of its names as folders and leaves.
 */
export function remoteBranchRows(
  names: readonly string[],
  remotes: readonly GitRemote[],
  collapsed: ReadonlySet<string> = new Set(),
): BranchRow[] {
  let tree = remoteTrees.get(names);
  if (!tree || tree.remotes !== remotes) {
    tree = remoteTree(names, remotes);
    remoteTrees.set(names, tree);
  }
  const { nodes, order } = tree;
  const out: BranchRow[] = [];
  for (const remote of order) {
    const node = nodes.get(remote) as Folder<string>;
    const key = `remote:${remote}/`;
    const open = !collapsed.has(key);
    out.push({ kind: "remote", key, name: remote, count: node.count, open });
    if (!open) continue;
    if (node.count === 0) {
      out.push({ kind: "empty-remote", key: `${key}:empty`, remote });
      continue;
    }
    walk(node, key, 1, collapsed, false, (label, name, depth) => ({ kind: "remote-branch", key: `remote-branch:${name}`, label, depth, name }), out);
  }
  return out;
}

/** Splits a remote-tracking name at its first "/"; null when it has none, or it starts or ends the name. */
export function splitRemoteName(name: string): { remote: string; branch: string } | null {
  const at = name.indexOf("/");
  if (at <= 0 || at === name.length - 1) return null;
  return { remote: name.slice(0, at), branch: name.slice(at + 1) };
}

/** The remote-tracking branches a local branch could be linked to: those ending with "/" and its name. */
export const linkCandidates = (branch: string, remoteBranches: readonly string[]) =>
  remoteBranches.filter((name) => name.endsWith(`/${branch}`));

/** The text of a leaf's counts: "↑ 2 · ↓ 1", each part only when above 0. */
export function countsText(branch: Pick<GitBranch, "ahead" | "behind">): string {
  const parts: string[] = [];
  if (branch.ahead > 0) parts.push(`↑ ${branch.ahead}`);
  if (branch.behind > 0) parts.push(`↓ ${branch.behind}`);
  return parts.join(" · ");
}
