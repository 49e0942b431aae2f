// The worktree manager's list and its four changes: creating a worktree,
// switching one's branch, removing one and opening one in a tab. One change
// runs at a time; the running one disables the manager's buttons.

import { useCallback, useRef, useState } from "react";
import { errorDetail, errorMessage } from "../shared/backend";
import { repositoryClient } from "../shared/backend/clients";
import { branchClient } from "../shared/backend/clients/branches";
import { worktreeClient, type GitWorktree, type WorktreeRemovalCheck } from "../shared/backend/clients/worktrees";
import { shortHash } from "../shared/commits/format";
import { useConfirmAction } from "../shared/confirm";
import type { DialogNotice } from "../shared/dialogFailure";
import { cardDetails, failureOptions, type ShowMessage, type ShowProgress, type ToastAction } from "../shared/notify";
import { sameRepositoryPath, type RepositoryTab } from "../shared/repository";
import { ignoredFilesDetail, ignoredFilesSentence } from "./ignoredFiles";
import { isOpenWorktree } from "./worktreeForm";

type ReloadScope = "worktrees" | "branches" | "history" | "remoteBranches";

/** What the manager needs of the window's session: its tabs and reloads. */
export interface WorktreeSession {
  getState(): { tabs: readonly RepositoryTab[] };
  openInTab(path: string): Promise<void>;
  closeTab(tab: RepositoryTab): void;
  setTabs(update: (current: RepositoryTab[]) => RepositoryTab[]): void;
  reload(root: string, options: { operation?: string; lists?: readonly ReloadScope[]; selectHead?: boolean }): Promise<unknown>;
}

export type WorktreeAction = { kind: "create" } | { kind: "switch"; path: string } | { kind: "remove"; path: string } | { kind: "branch"; path: string };

/**
 * The operation each change is filed under in the notification centre: a later success of the
 * same one in the same repository settles its earlier failures there.
 */
const OPERATIONS: Readonly<Record<WorktreeAction["kind"], string>> = {
  create: "Crear worktree",
  switch: "Cambiar rama del worktree",
  remove: "Eliminar worktree",
  branch: "Crear rama del worktree",
};

/** A change of one worktree that Git or the backend refused, shown beside that worktree. */
export interface WorktreeRefusal {
  path: string;
  text: string;
  /** The refusal as the manager shows it beside the worktree: the text, and what Git wrote. */
  notice: DialogNotice;
  /** The HEAD whose commits no branch keeps, when a branch there would let the removal go ahead. */
  keepAt: string | null;
}

export type WorktreeCreation =
  | { mode: "commit"; location: string; commitHash: string }
  | { mode: "existing" | "new"; location: string; branch: string; startPoint: string };

export interface WorktreeFlowsHost {
  repoPath: string;
  session: WorktreeSession;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
}

// What a change of worktrees makes stale in the open repository.
const WORKTREE_LISTS: readonly ReloadScope[] = ["worktrees", "branches"];

/** A failure as the manager shows it: its text, and what Git wrote behind "Ver detalles". */
function shownFailure(text: string, failure: unknown): DialogNotice {
  const details = cardDetails(text, undefined, undefined, errorDetail(failure));
  return { type: "error", title: text, ...(details !== undefined ? { details } : {}) };
}

export function useWorktreeFlows({ repoPath, session, showMessage, showProgress }: WorktreeFlowsHost) {
  const confirm = useConfirmAction();
  const [worktrees, setWorktrees] = useState<GitWorktree[]>([]);
  const [loading, setLoading] = useState(false);
  // The first reading has ended, well or not.
  const [loaded, setLoaded] = useState(false);
  // The manager's failure beside its form (a list read or a creation refused), as it shows it.
  const [error, setError] = useState<DialogNotice | null>(null);
  const [action, setAction] = useState<WorktreeAction | null>(null);
  const [refusal, setRefusal] = useState<WorktreeRefusal | null>(null);
  // The name field of the branch offered beside a refused removal.
  const keepField = useRef<HTMLInputElement>(null);
  const loadingRef = useRef(false);
  const actionRef = useRef(false);

  const refresh = useCallback(async () => {
    if (loadingRef.current) return;
    loadingRef.current = true;
    setLoading(true);
    try {
      setWorktrees(await worktreeClient.list(repoPath));
      setError(null);
    } catch (failure) {
      const text = errorMessage(failure);
      setError(shownFailure(text, failure));
      showMessage(text, "error", undefined, undefined, failureOptions(failure, { repositoryPath: repoPath }));
    } finally {
      loadingRef.current = false;
      setLoading(false);
      setLoaded(true);
    }
  }, [repoPath, showMessage]);

  // A failure's notification. A change of one worktree is refused beside that worktree; a
  // removal refused for commits it would lose carries the action that keeps them, under a
  // short title so the long text reads as the message.
  // It is filed under the repository of the manager's calls and the change's operation.
  // A refused command's notice keeps what Git wrote behind "Ver detalles".
  const report = (kind: WorktreeAction["kind"], refusal: unknown, about?: { path: string; keepAt: string | null }) => {
    const text = typeof refusal === "string" ? refusal : errorMessage(refusal);
    const filed = { repositoryPath: repoPath, operation: OPERATIONS[kind] };
    const options = typeof refusal === "string" ? filed : failureOptions(refusal, filed);
    if (!about) {
      setError(shownFailure(text, refusal));
      showMessage(text, "error", undefined, undefined, options);
      return;
    }
    setRefusal({ path: about.path, text, keepAt: about.keepAt, notice: shownFailure(text, refusal) });
    if (about.keepAt === null) {
      showMessage(text, "error", undefined, undefined, options);
      return;
    }
    const action: ToastAction = { label: "Crear rama", ariaLabel: "Crear rama en este commit", run: () => keepField.current?.focus() };
    showMessage("No se eliminó el worktree", "error", text, action, options);
  };

  async function run(
    state: WorktreeAction,
    title: string,
    detail: string,
    work: () => Promise<string>,
    // What a refusal of a change of one worktree says beside it.
    about?: () => Promise<{ path: string; keepAt: string | null }>,
  ): Promise<boolean> {
    if (actionRef.current) return false;
    actionRef.current = true;
    setAction(state);
    if (state.kind !== "create") setRefusal(null);
    const progress = showProgress(title, detail);
    try {
      const done = await work();
      setError(null);
      // A new or switched worktree goes into the notification history; a removal does not, yet
      // settles the failures of its operation there all the same.
      progress.success(done, undefined, { record: state.kind !== "remove", repositoryPath: repoPath, operation: OPERATIONS[state.kind] });
      return true;
    } catch (failure) {
      progress.dismiss();
      const where = about ? await about().catch(() => undefined) : undefined;
      report(state.kind, failure, where ?? (state.kind === "create" ? undefined : { path: state.path, keepAt: null }));
      return false;
    } finally {
      actionRef.current = false;
      setAction(null);
    }
  }

  const create = (change: WorktreeCreation) => {
    const short = change.mode === "commit" ? shortHash(change.commitHash) : "";
    const branch = change.mode === "commit" ? "" : change.branch.trim();
    return run(
      { kind: "create" },
      "Creando worktree…",
      change.mode === "commit" ? `Preparando el commit ${short} en una carpeta independiente.` : `Preparando «${branch}» en una carpeta independiente.`,
      async () => {
        const location = change.location.trim();
        if (change.mode === "commit") await worktreeClient.createDetached(repoPath, location, change.commitHash);
        else
          await worktreeClient.create(repoPath, {
            path: location,
            branch,
            startPoint: change.startPoint.trim() || "HEAD",
            createBranch: change.mode === "new",
          });
        await Promise.all([session.reload(repoPath, { lists: WORKTREE_LISTS }), refresh()]);
        return change.mode === "commit" ? `Worktree separado creado desde ${short}.` : `Worktree «${branch}» creado.`;
      },
    );
  };

  const switchBranch = (worktree: GitWorktree, branch: string) =>
    run({ kind: "switch", path: worktree.path }, "Cambiando rama del worktree…", `Asociando «${branch}» con «${worktree.path}».`, async () => {
      await worktreeClient.switchBranch(repoPath, worktree.path, branch);
      if (isOpenWorktree(worktree, repoPath)) {
        await session.reload(repoPath, { operation: "Pull", selectHead: true });
      } else {
        // The tab of that worktree, if one is open, shows its new branch; the view here stays.
        const status = await repositoryClient.inspect(worktree.path);
        session.setTabs((tabs) =>
          tabs.map((tab) => (tab.kind === "repository" && sameRepositoryPath(tab.root, status.root) ? { ...tab, name: status.name, branch: status.branch } : tab)),
        );
        await Promise.all([session.reload(repoPath, { lists: WORKTREE_LISTS }), refresh()]);
      }
      return `Worktree actualizado a «${branch}».`;
    });

  // Where a removal refused for lost commits could keep them: the newest of them, which may be
  // a commit the worktree's HEAD has moved back from.
  const refusedAt = (worktree: GitWorktree, check: WorktreeRemovalCheck) => ({
    path: worktree.path,
    keepAt: check.lostCommits > 0 ? (check.keepAt ?? (check.head !== "" ? check.head : null)) : null,
  });

  /**
   * Keeps the commits of a worktree that no branch holds: a new branch is created at the newest
   * of them and checked out in that worktree, so the open work tree stays on its own branch.
   */
  const keepCommits = (worktree: GitWorktree, name: string, head: string) => {
    const branch = name.trim();
    const short = shortHash(head);
    return run(
      { kind: "branch", path: worktree.path },
      "Creando rama…",
      `Guardando ${short} en «${branch}» dentro de «${worktree.path}».`,
      async () => {
        const notice = await branchClient.create(worktree.path, branch, head);
        // A hook that failed after the switch: the branch exists and holds the commits all the same.
        if (notice !== null) showMessage(notice, "warning");
        await Promise.all([session.reload(repoPath, { lists: WORKTREE_LISTS }), refresh()]);
        return `Rama «${branch}» creada en ${short}. El worktree «${worktree.path}» queda en esa rama y ya puede eliminarse.`;
      },
      async () => ({ path: worktree.path, keepAt: head }),
    );
  };

  const remove = async (worktree: GitWorktree) => {
    if (actionRef.current || worktree.isMain || isOpenWorktree(worktree, repoPath)) return false;
    // What the removal would lose is read first: commits no branch keeps refuse it, and the
    // ignored files it deletes are named in the confirmation.
    let check: WorktreeRemovalCheck;
    setRefusal(null);
    try {
      check = await worktreeClient.inspectRemoval(repoPath, worktree.path);
    } catch (failure) {
      report("remove", failure, { path: worktree.path, keepAt: null });
      return false;
    }
    if (check.lostCommitsMessage !== null) {
      report("remove", check.lostCommitsMessage, refusedAt(worktree, check));
      return false;
    }
    const ignored = check.ignoredFiles;
    const worktreeDetail = worktree.branch ? `Rama asociada: ${worktree.branch}` : `HEAD separado: ${worktree.shortHead || "desconocido"}`;
    const confirmed = await confirm({
      title: "Eliminar worktree",
      description: `Se quitará el checkout secundario «${worktree.path}».`,
      consequence:
        "Solo se eliminará si está limpio y no tiene una operación Git pendiente. Tarnwick no usará eliminación forzada." +
        (ignored.length > 0 ? ` ${ignoredFilesSentence(ignored)}` : ""),
      technicalDetail: ignored.length > 0 ? `${worktreeDetail}\n${ignoredFilesDetail(ignored)}` : worktreeDetail,
      confirmLabel: "Eliminar worktree",
      intent: "danger",
      // Files Git ignores are deleted for good: the user sees them even with destructive confirmations off.
      preference: ignored.length > 0 ? undefined : "destructive",
    });
    if (!confirmed) return false;
    return run(
      { kind: "remove", path: worktree.path },
      "Eliminando worktree…",
      worktree.path,
      async () => {
        await worktreeClient.remove(repoPath, worktree.path);
        for (const tab of session.getState().tabs) {
          if (tab.kind === "repository" && sameRepositoryPath(tab.root, worktree.path)) session.closeTab(tab);
        }
        await Promise.all([session.reload(repoPath, { lists: WORKTREE_LISTS }), refresh()]);
        return "Worktree eliminado de forma segura.";
      },
      // Commits made there since the check refuse the removal too: the same branch is offered.
      async () => refusedAt(worktree, await worktreeClient.inspectRemoval(repoPath, worktree.path)),
    );
  };

  return { worktrees, loading, loaded, error, setError, action, refusal, keepField, refresh, create, switchBranch, remove, keepCommits };
}

export type WorktreeFlows = ReturnType<typeof useWorktreeFlows>;
