// The synchronisation of the active repository: fetch, pull and push, the
// publish flow and the tag push. One synchronisation runs at a time; a second
// request meanwhile is ignored without a message.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorKind, errorMessage } from "../shared/backend/errors";
import { failureDetails } from "../shared/backend/failures";
import { syncClient, type PullResult, type RebasePushState } from "../shared/backend/clients/sync";
import type { ConfirmAction } from "../shared/confirm";
import { failureOptions, type ShowMessage, type ShowProgress, type ToastAction } from "../shared/notify";
import { conflictCount, liveUpstream, sameRepositoryPath, type GitBranch, type GitRemote, type RepositoryStatus } from "../shared/repository";
import {
  automaticFetchFailureNotice,
  divergedAfterPushNotice,
  fetchFailureNotice,
  fetchSuccessNotice,
  forcePushFailureNotice,
  forcePushSuccessNotice,
  pullConflictsNotice,
  pullFailureNotice,
  pullSuccessNotice,
  pushFailureNotice,
  pushSuccessNotice,
  publishFailureNotice,
  unbornPushText,
  DETACHED_HEAD,
  type FollowUp,
  type SyncAction,
  type SyncNotice,
} from "./messages";
import { planPublish, promptPublishNotice, publishConfirmation } from "./publish";
import type { SyncCard } from "./SyncProgressCard";

export interface SyncInput {
  active: RepositoryStatus | null;
  branches: readonly GitBranch[];
  remotes: readonly GitRemote[];
  /** Reads the repository again after a transfer and answers its new status. */
  reload: (root: string) => Promise<RepositoryStatus>;
  /** Selects a commit of the history, after a pull moved HEAD. */
  selectCommit: (hash: string) => void;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  clearMessages: () => void;
  confirmAction: ConfirmAction;
  /** A commit of the repository is being created. */
  isCommitting: (root: string) => boolean;
  /** The commit box pushes after a commit: the bar shows a push as running. */
  commitPushRunning: boolean;
  /** The commit box shows its own card: the progress card steps aside. */
  commitAnimating: boolean;
  /** The merge or rebase flow performs an action, or a rebase operation is pending. */
  flowBusy: boolean;
  /** Closes dialogs, shows the changes view and opens the first conflicted file. */
  resolveConflicts: () => void;
  /** Closes dialogs and shows the changes view. */
  showChanges: () => void;
}

export interface AutomaticFetchState {
  /** The last automatic fetch's failure as shown (its sentence when the kind is known), empty when none. */
  error: string;
  /** When the last automatic fetch went through (ms since the epoch), or null. */
  lastSuccessAt: number | null;
}

/**
 * The current branch of the list, its upstream marked gone when the repository's status
 * finds it so: the status is read again after every transfer, the list may be older.
 */
const current = ({ branches, active }: Pick<SyncInput, "branches" | "active">): GitBranch | null => {
  const listed = branches.find((branch) => branch.current) ?? null;
  return listed && active?.upstreamGone && !listed.upstreamGone ? { ...listed, upstreamGone: true } : listed;
};

export function useSync(input: SyncInput) {
  const latest = useRef(input);
  latest.current = input;
  const [running, setRunningState] = useState<SyncAction | null>(null);
  const runningRef = useRef<SyncAction | null>(null);
  const reentry = useRef(false);
  const [card, setCard] = useState<SyncCard | null>(null);
  const [publishing, setPublishing] = useState<GitBranch | null>(null);
  const [marker, setMarker] = useState<string | null>(null);
  const [rebasePushState, setRebasePushState] = useState<RebasePushState | null>(null);
  const pushStateRef = useRef<RebasePushState | null>(null);
  pushStateRef.current = rebasePushState;
  const [automaticFetch, setAutomaticFetch] = useState<AutomaticFetchState>({ error: "", lastSuccessAt: null });
  const notifiedError = useRef("");

  const setRunning = (action: SyncAction | null) => {
    runningRef.current = action;
    setRunningState(action);
  };

  // The rebase push state of the current branch, read again when the branch or its counts move.
  const root = input.active?.root ?? null;
  const branch = input.active?.branch ?? null;
  const ahead = input.active?.ahead ?? 0;
  const behind = input.active?.behind ?? 0;
  useEffect(() => {
    if (root === null) {
      setRebasePushState(null);
      return;
    }
    let fresh = true;
    syncClient.rebasePushState(root).then(
      (state) => fresh && setRebasePushState(state),
      () => fresh && setRebasePushState(null),
    );
    return () => {
      fresh = false;
    };
  }, [root, branch, ahead, behind]);

  // The repository whose last push the remote refused for commits the branch lacks: the fetch
  // that follows says how to integrate them when the branch has commits of its own too.
  const refusedPushAt = useRef<string | null>(null);

  const followUps = useRef<Record<FollowUp, (detail: string) => void>>(null!);
  const notify = useCallback((notice: SyncNotice, detail = notice.text) => {
    const { showMessage } = latest.current;
    const button = notice.button;
    const action: ToastAction | undefined = button && {
      label: button.label,
      ariaLabel: button.ariaLabel,
      run: () => followUps.current[button.run](detail),
      ...(button.run === "resolve-conflicts" && { opensConflictEditor: true }),
    };
    showMessage(notice.title, notice.type, notice.text, action, notice.options);
  }, []);

  const blocked = (at: string) => {
    const { isCommitting, commitPushRunning, flowBusy } = latest.current;
    return runningRef.current !== null || reentry.current || isCommitting(at) || commitPushRunning || flowBusy;
  };

  const publishBranchFlow = useCallback(
    async (target: GitBranch, remote: string | null) => {
      const { active, remotes, confirmAction, showMessage, clearMessages, showProgress } = latest.current;
      if (!active || blocked(active.root)) return;
      const plan = planPublish(target, remote, remotes);
      if (plan.kind === "dialog") {
        setPublishing(target);
        return;
      }
      reentry.current = true;
      try {
        if (plan.kind === "no-remote") {
          showMessage(plan.message, "error");
          return;
        }
        if (!(await confirmAction(publishConfirmation(plan.description)))) return;
        setMarker(`publish:${target.name}`);
        setRunning("push");
        try {
          const base = { repoPath: active.root, repoName: active.name, branch: target.name, destination: plan.remote };
          setCard({ ...base, action: "push", phase: "transfer" });
          clearMessages();
          showProgress("Publicando rama…", `Enviando «${target.name}» y sus commits locales a «${plan.remote}».`);
          try {
            await syncClient.publish(active.root, plan.remote, target.name, plan.upstream);
            setCard({ ...base, action: "push", phase: "refresh" });
            await latest.current.reload(active.root);
            showMessage(`Rama «${target.name}» publicada en «${plan.remote}».`, "success", undefined, undefined, { operation: "Push" });
          } catch (error) {
            const notice = publishFailureNotice(error, plan.remote);
            showMessage(notice.title, notice.type, notice.text, undefined, notice.options);
          }
        } finally {
          setCard(null);
          setMarker(null);
          setRunning(null);
        }
      } finally {
        reentry.current = false;
      }
    },
    [],
  );

  const promptPublishBranch = useCallback(
    (target: GitBranch) => {
      const notice = promptPublishNotice(target.name, latest.current.remotes);
      const { showMessage } = latest.current;
      const button = notice.button;
      const action: ToastAction | undefined = button && {
        label: button.label,
        ariaLabel: button.ariaLabel,
        run: () => {
          latest.current.clearMessages();
          void publishBranchFlow(target, null);
        },
      };
      showMessage(notice.title, notice.type, notice.text, action, notice.options);
    },
    [publishBranchFlow],
  );

  const runSyncAction = useCallback(
    async (action: SyncAction, options: { quiet?: boolean } = {}) => {
      const quiet = options.quiet === true;
      const start = latest.current;
      const status = start.active;
      if (!status || blocked(status.root)) return;
      reentry.current = true;
      let owned = true;
      const at = status.root;
      // Every notice of this run is filed under the repository it ran in, whichever is shown when it ends.
      const report = (notice: SyncNotice, detail = notice.text) =>
        notify({ ...notice, options: { repositoryPath: at, repositoryName: status.name, branch: status.branch, ...notice.options } }, detail);
      const branchRecord = current(start);
      // A gone upstream counts as none: the branch's commits are not published anywhere.
      const upstream = liveUpstream(branchRecord);
      try {
        // Push: a branch without upstream is published; nothing to send says so at once.
        let pushState: RebasePushState | null = null;
        if (action === "push") {
          if (!branchRecord) {
            // A branch the status names but no branch record lists has no commit yet (a new repository).
            if (status.branch !== "" && status.branch !== DETACHED_HEAD) start.showMessage(unbornPushText(status.branch), "error");
            else start.showMessage("No se pudo determinar la rama actual.", "error");
            return;
          }
          pushState = pushStateRef.current;
          try {
            pushState = await syncClient.rebasePushState(at);
          } catch {
            // Keeps the state already known.
          }
          if (pushState && pushState.branch !== branchRecord.name) pushState = null;
          if (!upstream && !pushState) {
            if (start.remotes.length === 1) {
              reentry.current = false;
              owned = false;
              await publishBranchFlow(branchRecord, null);
            } else {
              promptPublishBranch(branchRecord);
            }
            return;
          }
          if (!pushState && status.ahead <= 0) {
            start.showMessage("Todo está publicado", "success", "No hay commits pendientes de enviar.", undefined, { operation: "Push" });
            return;
          }
          if (pushState) {
            // The force push of a rewritten branch asks first: the remote still holds the old history.
            const accepted = await start.confirmAction({
              title: "Actualizar rama reescrita",
              description: `La historia local de «${branchRecord.name}» cambió después de un rebase y el remoto todavía conserva la versión anterior.`,
              consequence: "Se utilizará force-with-lease y la operación se detendrá si el remoto cambió.",
              confirmLabel: "Actualizar rama",
              intent: "warning",
              preference: "remote",
            });
            if (!accepted) return;
          }
        }

        setRunning(action);
        const base = {
          action,
          repoPath: at,
          repoName: status.name,
          branch: branchRecord?.name ?? status.branch,
          destination: upstream ?? "Remotos configurados",
        };
        const destination = pushState?.upstream ?? upstream ?? "el remoto configurado";
        if (!quiet) {
          setCard({ ...base, phase: "transfer" });
          start.clearMessages();
          if (action === "fetch") start.showProgress("Obteniendo cambios remotos…", "Actualizando referencias del remoto.");
          else if (action === "pull") start.showProgress("Ejecutando Pull…", "Integrando cambios del remoto en tu rama local.");
          else if (pushState) start.showProgress("Actualizando rama reescrita…", `Publicando la historia reescrita en ${pushState.upstream} con protección.`);
          else start.showProgress("Enviando cambios…", `Publicando commits en ${upstream ?? "el remoto configurado"}.`);
        }
        const behindBefore = Math.max(0, status.behind);
        const aheadBefore = Math.max(0, status.ahead);
        const headBefore = action === "pull" ? await syncClient.head(at) : null;

        let output = "";
        let pulled: PullResult = { output: "", integrated: false };
        try {
          if (action === "fetch") output = await syncClient.fetch(at);
          else if (action === "pull") pulled = await syncClient.pull(at);
          else output = pushState ? await syncClient.forcePushRebase(at) : await syncClient.push(at);
        } catch (error) {
          // The notices' "Ver detalles" show what Git (or a hook) wrote.
          const message = errorMessage(error);
          const told = failureDetails(error);
          if (action === "fetch") {
            if (quiet) {
              const notice = automaticFetchFailureNotice(error);
              setAutomaticFetch((state) => ({ ...state, error: notice.text }));
              if (message !== notifiedError.current) {
                notifiedError.current = message;
                report(notice, told);
              }
            } else {
              report(fetchFailureNotice(error), told);
            }
          } else if (action === "pull") {
            const after = await latest.current.reload(at).catch(() => null);
            if (after && (after.mergeInProgress || conflictCount(after) > 0)) report(pullConflictsNotice(conflictCount(after)));
            else report(pullFailureNotice(error), told);
          } else if (pushState) {
            report(forcePushFailureNotice(error, destination), told);
          } else {
            if (errorKind(error) === "non-fast-forward") refusedPushAt.current = at;
            report(pushFailureNotice(error, { destination }), told);
          }
          return;
        }

        if (!quiet) setCard({ ...base, phase: "refresh" });
        const after = await latest.current.reload(at);
        if (action === "fetch") {
          if (quiet) {
            setAutomaticFetch({ error: "", lastSuccessAt: Date.now() });
            notifiedError.current = "";
          }
          const diverged = !quiet && upstream !== null && refusedPushAt.current === at && after.ahead > 0 && after.behind > 0;
          const notice = diverged ? divergedAfterPushNotice(after.branch, upstream) : fetchSuccessNotice({ quiet, upstream, behindBefore, behindAfter: Math.max(0, after.behind) });
          if (notice) report(notice);
        } else if (action === "pull") {
          if (refusedPushAt.current === at) refusedPushAt.current = null;
          if (headBefore) {
            const headAfter = await syncClient.head(at);
            if (headAfter && headAfter !== headBefore) latest.current.selectCommit(headAfter);
          }
          if (after.mergeInProgress || conflictCount(after) > 0) report(pullConflictsNotice(conflictCount(after)));
          else report(pullSuccessNotice(pulled, behindBefore));
        } else if (pushState) {
          setRebasePushState(null);
          report(forcePushSuccessNotice(branchRecord?.name ?? status.branch, destination));
        } else {
          if (refusedPushAt.current === at) refusedPushAt.current = null;
          report(pushSuccessNotice(output, aheadBefore, destination));
        }
      } catch (error) {
        // The reload after a transfer failed: the transfer itself went through.
        start.showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
      } finally {
        if (owned) {
          setCard(null);
          setRunning(null);
          reentry.current = false;
        }
      }
    },
    [notify, publishBranchFlow, promptPublishBranch],
  );

  /** Pushes a tag; `report` tells its outcome (the window's notices, unless the place that asked keeps them too). */
  const pushTagToRemote = useCallback(
    async (tag: { name: string; shortHash: string }, remote: string, report?: ShowMessage) => {
      const { active, clearMessages, showProgress } = latest.current;
      const showMessage = report ?? latest.current.showMessage;
      if (!active || blocked(active.root)) return;
      reentry.current = true;
      setMarker(`push-tag:${tag.name}:${remote}`);
      try {
        clearMessages();
        showProgress("Subiendo tag…", `Publicando «${tag.name}» en ${remote}.`);
        await syncClient.pushTag(active.root, remote, tag.name);
        showMessage(`Tag «${tag.name}» subido a ${remote} · commit ${tag.shortHash}.`, "success");
      } catch (error) {
        showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
      } finally {
        setMarker(null);
        reentry.current = false;
      }
    },
    [],
  );

  followUps.current = {
    fetch: () => {
      latest.current.clearMessages();
      void runSyncAction("fetch");
    },
    "retry-push": () => {
      latest.current.clearMessages();
      void runSyncAction("push");
    },
    "push-details": (detail) => {
      latest.current.clearMessages();
      latest.current.showMessage("Detalles de Push", "info", detail);
    },
    "fetch-details": (detail) => {
      latest.current.clearMessages();
      latest.current.showMessage("Detalles de Fetch", "info", detail);
    },
    "pull-details": (detail) => {
      latest.current.clearMessages();
      latest.current.showChanges();
      latest.current.showMessage("Detalles de Pull", "info", detail);
    },
    "resolve-conflicts": () => {
      latest.current.clearMessages();
      latest.current.resolveConflicts();
    },
    publish: () => {
      const target = current(latest.current);
      latest.current.clearMessages();
      if (target) void publishBranchFlow(target, null);
    },
  };

  const activeRoot = input.active?.root ?? null;
  const shownCard = card && activeRoot !== null && sameRepositoryPath(card.repoPath, activeRoot) && !input.commitAnimating ? card : null;
  const shownRunning: SyncAction | null = running ?? (input.commitPushRunning ? "push" : null);
  const currentBranch = current(input);
  const currentRebasePushState = rebasePushState && currentBranch && rebasePushState.branch === currentBranch.name ? rebasePushState : null;

  return {
    /** The running synchronisation; a push after a commit shows as "push". */
    running: shownRunning,
    runSyncAction,
    publishBranchFlow,
    promptPublishBranch,
    /** The notification history's "publish-branch": publishing the current branch. */
    promptPublishCurrent: useCallback(() => {
      const target = current(latest.current);
      if (target) promptPublishBranch(target);
    }, [promptPublishBranch]),
    pushTagToRemote,
    /** The progress card to show, if any. */
    card: shownCard,
    /** The branch the publish dialog chooses a remote for, and closing it. */
    publishing,
    closePublishDialog: useCallback(() => setPublishing(null), []),
    /** "publish:{branch}" or "push-tag:{tag}:{remote}" while one runs. */
    marker,
    rebasePushState: currentRebasePushState,
    automaticFetch,
  };
}

export type Sync = ReturnType<typeof useSync>;
