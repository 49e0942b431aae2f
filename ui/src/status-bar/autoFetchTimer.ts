// The timer of the background fetch: it exists only while every condition holds, and a tick
// fetches only while the window's page is visible.

export type AutoFetchInterval = 0 | 1 | 5 | 15;

export const MINUTE_MS = 60_000;

/** What must hold for the background fetch to run; each field reads "this is so now". */
export interface AutoFetchConditions {
  repositoryOpen: boolean;
  intervalMinutes: AutoFetchInterval;
  /** The repository has at least one remote. */
  hasRemote: boolean;
  /** The saved workspace has been restored at start-up. */
  restored: boolean;
  /** A fetch, pull or push (or a publish) runs. */
  synchronising: boolean;
  /** The merge or the rebase screen runs an action or holds a stored operation. */
  mergeOrRebaseBusy: boolean;
  /** A merge, rebase or cherry-pick is in progress in the repository. */
  operationInProgress: boolean;
  /** A branch, remote-branch or remote operation runs. */
  branchOperationRunning: boolean;
  /** A commit is being created. */
  committing: boolean;
  /** The repository's data is being read again. */
  reloading: boolean;
}

/** Whether the timer may exist now. */
export function autoFetchAllowed(c: AutoFetchConditions): boolean {
  return (
    c.repositoryOpen &&
    c.intervalMinutes !== 0 &&
    c.hasRemote &&
    c.restored &&
    !c.synchronising &&
    !c.mergeOrRebaseBusy &&
    !c.operationInProgress &&
    !c.branchOperationRunning &&
    !c.committing &&
    !c.reloading
  );
}

/** Whether the page is shown: a minimised or hidden window does not fetch. */
export function pageVisible(): boolean {
  return typeof document === "undefined" || document.visibilityState === "visible";
}

/**
 * Starts a repeating timer of `minutes`; each tick runs `fetch` when `visible()` says so.
 * Answers the way to stop it.
 */
export function startAutoFetchTimer(minutes: number, fetch: () => void, visible: () => boolean = pageVisible): () => void {
  const timer = setInterval(() => {
    if (visible()) fetch();
  }, minutes * MINUTE_MS);
  return () => clearInterval(timer);
}
