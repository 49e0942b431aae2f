// The branch actions in progress of each repository: one branch action key and
// one remote branch action key at most, the branch-switch overlay, the checkout
// guard and the start point of the creation form. Every place that shows a
// repository's branches (sidebar, menus, manager, palette) reads the same state.

export interface BranchSwitchOverlay {
  /** The branch left ("HEAD" when there was none). */
  from: string;
  /** The branch entered. */
  to: string;
  stage: "checkout" | "workspace";
}

export interface BranchActionState {
  /** "create", "switch:"+name, "delete:"+name, "rename:"+name, "fast-forward:"+name. */
  branchKey: string | null;
  /** "remote-switch:"+name, "link:"+name, "delete:"+name. */
  remoteKey: string | null;
  overlay: BranchSwitchOverlay | null;
  /** Where the next branch of the creation form starts: a branch, a remote-tracking name or a commit. */
  startPoint: string | null;
}

export const idleState: BranchActionState = { branchKey: null, remoteKey: null, overlay: null, startPoint: null };

const states = new Map<string, BranchActionState>();
const guards = new Set<string>();
const listeners = new Set<() => void>();

export const branchActionState = {
  get: (repoPath: string | null): BranchActionState => (repoPath === null ? idleState : states.get(repoPath) ?? idleState),
  update(repoPath: string, change: Partial<BranchActionState>) {
    states.set(repoPath, { ...branchActionState.get(repoPath), ...change });
    for (const listener of listeners) listener();
  },
  subscribe(listener: () => void) {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  },
  /** Takes the checkout guard; false when a checkout of this repository already holds it. */
  takeGuard(repoPath: string): boolean {
    if (guards.has(repoPath)) return false;
    guards.add(repoPath);
    return true;
  },
  releaseGuard(repoPath: string) {
    guards.delete(repoPath);
  },
  /** Forgets every repository's state (tests). */
  reset() {
    states.clear();
    guards.clear();
    for (const listener of listeners) listener();
  },
};

/** Some branch or remote branch action runs, or the overlay is shown. */
export const anyBranchActivity = (state: BranchActionState) => state.branchKey !== null || state.remoteKey !== null || state.overlay !== null;
