// The worktree manager's list and its four changes: creating a worktree,
// switching one's branch, removing one and opening one in a tab. One change
// runs at a time; the running one disables the manager's buttons.

import { useCallback, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { repositoryClient } from "../shared/backend/clients";
import { worktreeClient, type GitWorktree, type WorktreeRemovalCheck } from "../shared/backend/clients/worktrees";
import { useConfirmAction } from "../shared/confirm";
import type { ShowMessage, ShowProgress, ToastAction } from "../shared/notify";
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

export type WorktreeAction = { kind: "create" } | { kind: "switch"; path: string } | { kind: "remove"; path: string };

export type WorktreeCreation =
  | { mode: "commit"; location: string; commitHash: string }
  | { mode: "existing" | "new"; location: string; branch: string; startPoint: string };

export interface WorktreeFlowsHost {
  repoPath: string;
  session: WorktreeSession;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** Opens the branch creation at a commit, for a worktree whose commits no branch keeps. */
  createBranchAt?: (commit: string) => void;
}

// What a change of worktrees makes stale in the open repository.
const WORKTREE_LISTS: readonly ReloadScope[] = ["worktrees", "branches"];

export function useWorktreeFlows({ repoPath, session, showMessage, showProgress, createBranchAt }: WorktreeFlowsHost) {
  const confirm = useConfirmAction();
  const [worktrees, setWorktrees] = useState<GitWorktree[]>([]);
  const [loading, setLoading] = useState(false);
  // The first reading has ended, well or not.
  const [loaded, setLoaded] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [action, setAction] = useState<WorktreeAction | null>(null);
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
      setError(text);
      showMessage(text, "error");
    } finally {
      loadingRef.current = false;
      setLoading(false);
      setLoaded(true);
    }
  }, [repoPath, showMessage]);

  // A failure's notification; a removal refused for commits it would lose carries the action
  // that keeps them, under a short title so the long text reads as the message.
  const report = (text: string, action?: ToastAction) => {
    setError(text);
    if (action) showMessage("No se eliminó el worktree", "error", text, action);
    else showMessage(text, "error");
  };

  async function run(
    state: WorktreeAction,
    title: string,
    detail: string,
    work: () => Promise<string>,
    mend?: () => Promise<ToastAction | undefined>,
  ): Promise<boolean> {
    if (actionRef.current) return false;
    actionRef.current = true;
    setAction(state);
    const progress = showProgress(title, detail);
    try {
      const done = await work();
      setError(null);
      // A new or switched worktree goes into the notification history; a removal does not.
      progress.success(done, undefined, { record: state.kind !== "remove" });
      return true;
    } catch (failure) {
      progress.dismiss();
      report(errorMessage(failure), mend ? await mend().catch(() => undefined) : undefined);
      return false;
    } finally {
      actionRef.current = false;
      setAction(null);
    }
  }

  const create = (change: WorktreeCreation) => {
    const short = change.mode === "commit" ? change.commitHash.slice(0, 7) : "";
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

  // The branch creation at the HEAD whose commits the removal would lose.
  const keepCommitsAction = (check: WorktreeRemovalCheck): ToastAction | undefined =>
    createBranchAt && check.lostCommits > 0 && check.head !== "" ? { label: "Crear rama", ariaLabel: "Crear rama en este commit", run: () => createBranchAt(check.head) } : undefined;

  const remove = async (worktree: GitWorktree) => {
    if (actionRef.current || worktree.isMain || isOpenWorktree(worktree, repoPath)) return false;
    // What the removal would lose is read first: commits no branch keeps refuse it, and the
    // ignored files it deletes are named in the confirmation.
    let check: WorktreeRemovalCheck;
    try {
      check = await worktreeClient.inspectRemoval(repoPath, worktree.path);
    } catch (failure) {
      report(errorMessage(failure));
      return false;
    }
    if (check.lostCommitsMessage !== null) {
      report(check.lostCommitsMessage, keepCommitsAction(check));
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
      // Commits made there since the check refuse the removal too: the same action is offered.
      async () => keepCommitsAction(await worktreeClient.inspectRemoval(repoPath, worktree.path)),
    );
  };

  return { worktrees, loading, loaded, error, setError, action, refresh, create, switchBranch, remove };
}

export type WorktreeFlows = ReturnType<typeof useWorktreeFlows>;
