// The background fetch of the open repository, assembled: the timer with its conditions, and
// the quiet fetch it runs on each visible tick. The synchronisation area may hand in its own
// quiet fetch and results; without them this area's own quiet fetch runs.

import { useEffect, useRef } from "react";
import type { ShowMessage } from "../shared/notify";
import type { AutoFetchInterval } from "./autoFetchTimer";
import type { AutoFetchResults } from "./autoFetchResults";
import { useAutoFetchTimer } from "./useAutoFetchTimer";
import { useQuietFetch } from "./useQuietFetch";

export interface AutoFetchRepository {
  root: string;
  behind: number;
  mergeInProgress: boolean;
  rebaseInProgress: boolean;
  cherryPickInProgress: boolean;
}

export interface AutoFetchInput {
  repository: AutoFetchRepository | null;
  /** The current branch's upstream, if any. */
  upstream: string | null;
  hasRemote: boolean;
  intervalMinutes: AutoFetchInterval;
  restored: boolean;
  /** The repository's data is being read (or opened). */
  reloading: boolean;
  /** A fetch, pull, push or publish runs. */
  synchronising: boolean;
  mergeOrRebaseBusy?: boolean;
  branchOperationRunning?: boolean;
  committing?: boolean;
  fetch: (root: string) => Promise<void>;
  /** Reads again what a fetch changes; answers the new behind count. */
  reload: (root: string) => Promise<{ behind: number }>;
  showMessage: ShowMessage;
  /** The synchronisation's quiet fetch and its results, replacing this area's own. */
  quietFetch?: { run: () => unknown; results: AutoFetchResults };
}

export function useAutoFetch(input: AutoFetchInput): { results: AutoFetchResults; running: boolean; active: boolean } {
  const latest = useRef(input);
  useEffect(() => {
    latest.current = input;
  });
  const own = useQuietFetch({
    target: () => {
      const { repository, upstream } = latest.current;
      return repository ? { root: repository.root, behind: Math.max(0, repository.behind), upstream } : null;
    },
    blocked: () => {
      const now = latest.current;
      return now.synchronising || now.committing === true || now.mergeOrRebaseBusy === true;
    },
    fetch: (root) => latest.current.fetch(root),
    reload: (root) => latest.current.reload(root),
    showMessage: input.showMessage,
    intervalMinutes: input.intervalMinutes,
  });
  const repository = input.repository;
  const handed = input.quietFetch;
  const active = useAutoFetchTimer(
    {
      repositoryOpen: repository !== null,
      intervalMinutes: input.intervalMinutes,
      hasRemote: input.hasRemote,
      restored: input.restored,
      synchronising: input.synchronising || own.running,
      mergeOrRebaseBusy: input.mergeOrRebaseBusy === true,
      operationInProgress: repository !== null && (repository.mergeInProgress || repository.rebaseInProgress || repository.cherryPickInProgress),
      branchOperationRunning: input.branchOperationRunning === true,
      committing: input.committing === true,
      reloading: input.reloading,
    },
    { root: repository?.root ?? null, upstream: input.upstream },
    handed ? handed.run : own.run,
  );
  return { results: handed ? handed.results : own.results, running: own.running, active };
}
