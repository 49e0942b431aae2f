// The rows of the sidebar's "Worktrees" section: each worktree's branch and folder; a click
// opens the folder in a tab, except for the worktree this tab already shows.

import type { GitWorktree } from "../shared/backend/clients/worktrees";
import { isOpenWorktree } from "./worktreeForm";

export interface WorktreeSidebarListProps {
  /** The open repository's root. */
  repoPath: string;
  worktrees: readonly GitWorktree[];
  /** Opens a worktree's folder in a tab. */
  onOpen: (path: string) => void;
}

/** The row's title: the branch, else the detached head, else "Sin rama". */
export function worktreeSidebarLabel(worktree: GitWorktree): string {
  if (worktree.branch) return worktree.branch;
  if (worktree.detached) return `HEAD ${worktree.shortHead}`.trimEnd();
  return "Sin rama";
}

export function WorktreeSidebarList({ repoPath, worktrees, onOpen }: WorktreeSidebarListProps) {
  return (
    <>
      {worktrees.map((worktree) => {
        const current = isOpenWorktree(worktree, repoPath);
        const label = worktreeSidebarLabel(worktree);
        return (
          <li key={worktree.path} className={`sidebar-worktree${current ? " is-current" : ""}`}>
            <button
              type="button"
              className="sidebar-worktree-button"
              disabled={current}
              aria-current={current ? "true" : undefined}
              title={`${label} · ${worktree.path}`}
              onClick={() => onOpen(worktree.path)}
            >
              <span className="sidebar-worktree-text">
                <span className="sidebar-worktree-branch">{label}</span>
                {/* A long path loses its start, so the folder's own name stays in view. */}
                <span className="sidebar-worktree-path">
                  <bdi>{worktree.path}</bdi>
                </span>
              </span>
              {!current && <span className="sidebar-worktree-badge">{worktree.isMain ? "Principal" : "Abrir"}</span>}
            </button>
          </li>
        );
      })}
    </>
  );
}
