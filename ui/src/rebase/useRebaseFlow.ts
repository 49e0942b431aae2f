// The state and actions behind the rebase dialog: choosing the branches, the
// preview, the interactive plan, starting the rebase, and resolving one that
// stopped (continue, skip, abort, or clean up a failed operation).

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import {
  rebaseClient,
  type InteractiveRebasePreview,
  type RebaseClient,
  type RebaseOperation,
  type RebaseOperationResult,
  type RebasePreview,
  type RebaseTodoAction,
  type RebaseTodoItem,
} from "../shared/backend/clients";
import type { ConfirmAction } from "../shared/confirm";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import { conflictEntries, type GitBranch, type RepositoryStatus } from "../shared/repository";
import {
  ABORT_COMMAND,
  actionFailure,
  aheadSentence,
  commitsWritten,
  CONTINUE_COMMAND,
  conflictFilesText,
  problemKey,
  publishedSentence,
  reappliedText,
  SKIP_COMMAND,
  startCommand,
} from "./messages";
import { changePlanItem, movePlanItem, planFromCommits } from "./plan";

export type RebaseAction = "rebase" | "continue" | "abort" | "skip";

/** The title of the card a failed cleanup leaves; the dialog shows it over the failed operation's own card. */
export const CLEANUP_FAILED_TITLE = "No se pudo limpiar la operación";

export interface RebaseErrorCard {
  title: string;
  detail: string;
  technicalDetail: string;
  sourceBranch?: string;
  baseBranch?: string;
  command?: string;
}

/** How the flow asks the window to read the repository again. */
export interface RebaseReload {
  /** The rebase moved a branch: the commits and branch lists are read too. */
  moved?: boolean;
  selectHead?: boolean;
}

export interface RebaseFlowInput {
  repository: RepositoryStatus | null;
  branches: readonly GitBranch[];
  reloadRepository: (root: string, options: RebaseReload) => Promise<RepositoryStatus>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** Opens the conflict editor for a file in a folder; nothing happens without a file. */
  onResolveConflicts: (file: string | null, folder: string) => void;
  confirmAction: ConfirmAction;
  client?: RebaseClient;
}

export interface RebaseFlowState {
  isOpen: boolean;
  preview: RebasePreview | null;
  previewLoading: boolean;
  previewError: string | null;
  rebaseError: RebaseErrorCard | null;
  interactiveMode: boolean;
  interactivePreview: InteractiveRebasePreview | null;
  interactivePlan: RebaseTodoItem[];
  sourceBranch: string;
  targetBranch: string;
  operation: RebaseOperation | null;
  operationRepository: RepositoryStatus | null;
  action: RebaseAction | null;
}

const INITIAL: RebaseFlowState = {
  isOpen: false,
  preview: null,
  previewLoading: false,
  previewError: null,
  rebaseError: null,
  interactiveMode: false,
  interactivePreview: null,
  interactivePlan: [],
  sourceBranch: "",
  targetBranch: "",
  operation: null,
  operationRepository: null,
  action: null,
};

const CLEARED_PREVIEW: Partial<RebaseFlowState> = { preview: null, previewError: null, interactivePreview: null, interactivePlan: [] };

/**
 * The branch checked out in the workspace. The status is read again on every refresh, the branch
 * list not always: the status's branch wins when it names a local branch.
 */
function workspaceBranchOf(repository: RepositoryStatus | null, branches: readonly GitBranch[]): string {
  const named = repository?.branch ?? "";
  if (named !== "" && branches.some((branch) => branch.name === named)) return named;
  return branches.find((branch) => branch.current)?.name ?? named;
}

const conflictsOf = (status: RepositoryStatus | null) => (status ? conflictEntries(status.files) : []);

export function useRebaseFlow(input: RebaseFlowInput) {
  const client = input.client ?? rebaseClient;
  const [state, setState] = useState<RebaseFlowState>(INITIAL);
  // The state as last set, for the asynchronous steps; every change goes through `patch`.
  const current = useRef<RebaseFlowState>(INITIAL);
  const patch = useCallback((change: Partial<RebaseFlowState>) => {
    current.current = { ...current.current, ...change };
    setState(current.current);
  }, []);
  const latest = useRef(input);
  latest.current = input;
  const previewRequest = useRef(0);
  const lastPendingRoot = useRef<string | null>(null);

  const repository = input.repository;
  const root = repository?.root ?? null;

  const resetPreview = useCallback(() => {
    previewRequest.current += 1;
    patch({ ...CLEARED_PREVIEW, previewLoading: false });
  }, [patch]);

  /** Holds `operation`, and reads its temporary worktree's status when it has a usable one. */
  const takeOperation = useCallback(
    async (operation: RebaseOperation | null): Promise<RepositoryStatus | null> => {
      patch({ operation });
      if (!operation || !operation.temporaryWorktreePath || operation.status === "failed") {
        patch({ operationRepository: null });
        return null;
      }
      const status = await client.inspect(operation.temporaryWorktreePath).catch(() => null);
      if (current.current.operation?.operationId === operation.operationId) patch({ operationRepository: status });
      return status;
    },
    [client, patch],
  );

  /** The branches, mode and plan of a pending record become the dialog's. */
  const adoptRecord = useCallback(
    (operation: RebaseOperation) => {
      patch({
        sourceBranch: operation.branchToRewrite,
        targetBranch: operation.baseBranch,
        interactiveMode: operation.interactive,
        ...(operation.interactiveTodo ? { interactivePlan: operation.interactiveTodo } : {}),
      });
    },
    [patch],
  );

  const refreshOperation = useCallback(async () => {
    const repo = latest.current.repository;
    if (!repo) return;
    try {
      const operation = await client.pending(repo.root);
      await takeOperation(operation);
      if (operation) adoptRecord(operation);
    } catch {
      // The dialog keeps what it showed; the next action reports what went wrong.
    }
  }, [client, takeOperation, adoptRecord]);

  const openDialog = useCallback(() => patch({ isOpen: true }), [patch]);

  /** Reads the folder a stopped rebase waits in: the worktree's status, or the repository reloaded. */
  const readStopFolder = useCallback(
    async (rootPath: string, operation: RebaseOperation | null, known: RepositoryStatus | null): Promise<RepositoryStatus | null> => {
      const worktree = operation?.temporaryWorktreePath ?? null;
      if (worktree) {
        if (known) return known;
        try {
          const status = await client.inspect(worktree);
          patch({ operationRepository: status });
          return status;
        } catch {
          return null;
        }
      }
      try {
        return await latest.current.reloadRepository(rootPath, {});
      } catch {
        return null;
      }
    },
    [client, patch],
  );

  const announceConflicts = useCallback((rootPath: string, folder: string, status: RepositoryStatus | null, command: string, details?: string) => {
    const conflicts = conflictsOf(status);
    const first = conflicts[0]?.path ?? null;
    latest.current.showMessage(
      "Conflictos durante el rebase",
      "error",
      conflictFilesText(conflicts.length),
      { label: "Resolver conflictos", ariaLabel: "Resolver conflictos del rebase", run: () => latest.current.onResolveConflicts(first, folder) },
      {
        record: true,
        operation: "Rebase",
        command,
        action: { kind: "resolve-rebase", label: "Resolver rebase" },
        active: true,
        problemKey: problemKey(rootPath),
        ...(details ? { details } : {}),
      },
    );
  }, []);

  /** Whether the answer finished the rebase; a stop keeps the dialog open on what Git waits for. */
  const handleOutcome = useCallback(
    async (rootPath: string, result: RebaseOperationResult, command: string): Promise<boolean> => {
      if (result.status !== "conflicted" && result.status !== "ready-to-continue") return true;
      const known = result.operation ? await takeOperation(result.operation) : null;
      const operation = result.operation ?? current.current.operation;
      const folder = operation?.temporaryWorktreePath ?? rootPath;
      const status = await readStopFolder(rootPath, operation, known);
      patch({ isOpen: true });
      if (conflictsOf(status).length > 0) {
        announceConflicts(rootPath, folder, status, command);
      } else {
        latest.current.showMessage(
          "Rebase detenido",
          "info",
          "El plan llegó a un paso edit que requiere una revisión explícita. Continúa cuando el working tree esté listo.",
          undefined,
          {
            record: true,
            operation: "Rebase",
            command,
            action: { kind: "resolve-rebase", label: "Continuar rebase" },
            active: true,
            problemKey: problemKey(rootPath),
          },
        );
      }
      return false;
    },
    [takeOperation, readStopFolder, patch, announceConflicts],
  );

  const handleFailure = useCallback(
    async (rootPath: string, error: unknown, context: { source: string; base: string; command: string }) => {
      const message = errorMessage(error);
      const { showMessage } = latest.current;
      try {
        const operation = await client.pending(rootPath);
        if (operation) {
          const known = await takeOperation(operation);
          adoptRecord(operation);
          patch({ isOpen: true });
          if (operation.status === "failed") {
            const card: RebaseErrorCard = {
              title: "No se pudo recuperar el rebase",
              detail: "La operación quedó en un estado que requiere revisión antes de continuar.",
              technicalDetail: operation.failureDetail ?? message,
              sourceBranch: operation.branchToRewrite,
              baseBranch: operation.baseBranch,
              command: context.command,
            };
            patch({ rebaseError: card });
            showMessage(card.title, "error", card.detail, { label: "Revisar rebase", ariaLabel: "Revisar rebase", run: openDialog }, {
              record: true,
              operation: "Rebase",
              command: context.command,
              action: { kind: "resolve-rebase", label: "Revisar rebase" },
              problemKey: problemKey(rootPath),
            });
            return;
          }
          const status = await readStopFolder(rootPath, operation, known);
          // Without conflicted files the record does not explain the failure: Git's own text does, below.
          if (conflictsOf(status).length > 0) {
            announceConflicts(rootPath, operation.temporaryWorktreePath ?? rootPath, status, context.command, message);
            return;
          }
        }
      } catch {
        // No record could be read: the message itself is all there is.
      }
      const failure = actionFailure(message, context.source, context.command);
      patch({
        rebaseError: { ...failure, technicalDetail: message, sourceBranch: context.source, baseBranch: context.base, command: context.command },
        isOpen: true,
      });
      showMessage(failure.title, "error", failure.detail, { label: "Ver detalles", ariaLabel: "Ver detalles del rebase", run: openDialog }, {
        operation: "Rebase",
        command: context.command,
      });
    },
    [client, takeOperation, adoptRecord, patch, readStopFolder, announceConflicts, openDialog],
  );

  // What the flow holds belongs to one repository: another one starts without it, so that no
  // action of the dialog is sent with the first repository's operation.
  const shownRoot = useRef<string | null>(root);
  useEffect(() => {
    if (root === shownRoot.current) return;
    shownRoot.current = root;
    previewRequest.current += 1;
    patch({ ...CLEARED_PREVIEW, previewLoading: false, operation: null, operationRepository: null, rebaseError: null, isOpen: false, sourceBranch: "", targetBranch: "" });
  }, [root, patch]);

  // One pending check per distinct repository root: a recorded rebase opens the dialog on it.
  useEffect(() => {
    if (!root || root === lastPendingRoot.current) return;
    lastPendingRoot.current = root;
    client.pending(root).then(
      async (operation) => {
        if (!operation || latest.current.repository?.root !== root) return;
        await takeOperation(operation);
        adoptRecord(operation);
        const failed = operation.status === "failed";
        patch({
          rebaseError: failed
            ? {
                title: "Rebase pendiente inválido",
                detail: operation.failureDetail ?? "La operación necesita revisión antes de continuar.",
                technicalDetail: operation.failureDetail ?? "Estado persistido inválido.",
                sourceBranch: operation.branchToRewrite,
                baseBranch: operation.baseBranch,
              }
            : null,
          isOpen: true,
        });
        latest.current.showMessage(
          failed ? "Rebase pendiente inválido" : "Rebase pendiente",
          failed ? "error" : "info",
          failed
            ? (operation.failureDetail ?? "La operación necesita revisión.")
            : `${operation.branchToRewrite} se está reaplicando sobre ${operation.baseBranch}.`,
          undefined,
          {
            record: true,
            operation: "Rebase",
            action: { kind: "resolve-rebase", label: "Continuar resolución" },
            active: true,
            problemKey: problemKey(root),
          },
        );
      },
      () => undefined,
    );
  }, [root, client, takeOperation, adoptRecord, patch]);

  // The preview follows the dialog, the mode, both names and what the repository is doing.
  const { isOpen, interactiveMode, sourceBranch, targetBranch } = state;
  const operationId = state.operation?.operationId ?? null;
  const mergeInProgress = repository?.mergeInProgress ?? false;
  const rebaseInProgress = repository?.rebaseInProgress ?? false;
  useEffect(() => {
    const request = ++previewRequest.current;
    patch(CLEARED_PREVIEW);
    if (!isOpen || !root || sourceBranch === "" || targetBranch === "" || operationId !== null || mergeInProgress || rebaseInProgress) {
      patch({ previewLoading: false });
      return;
    }
    patch({ previewLoading: true });
    const answer: Promise<{ preview: RebasePreview; interactive: InteractiveRebasePreview | null }> = interactiveMode
      ? client.previewInteractive(root, sourceBranch, targetBranch).then((value) => ({ preview: value.preview, interactive: value }))
      : client.preview(root, sourceBranch, targetBranch).then((value) => ({ preview: value, interactive: null }));
    answer
      .then(
        ({ preview, interactive }) => {
          if (request !== previewRequest.current) return;
          const names = current.current;
          if (preview.sourceBranch !== names.sourceBranch || preview.baseBranch !== names.targetBranch) return;
          patch(interactive ? { preview, interactivePreview: interactive, interactivePlan: planFromCommits(interactive.commits) } : { preview });
        },
        (error) => {
          if (request === previewRequest.current) patch({ previewError: errorMessage(error) });
        },
      )
      .finally(() => {
        if (request === previewRequest.current) patch({ previewLoading: false });
      });
  }, [isOpen, root, sourceBranch, targetBranch, operationId, mergeInProgress, rebaseInProgress, interactiveMode, client, patch]);

  const resolving = () => current.current.operation !== null || (latest.current.repository?.rebaseInProgress ?? false);

  const open = useCallback(() => {
    if (resolving()) {
      // Reopened after a refusal, the step may be tried again.
      patch({ isOpen: true, rebaseError: null });
      void refreshOperation();
      return;
    }
    const { branches, repository: repo } = latest.current;
    resetPreview();
    patch({
      interactiveMode: false,
      sourceBranch: workspaceBranchOf(repo, branches),
      targetBranch: "",
      rebaseError: null,
      isOpen: true,
    });
  }, [patch, refreshOperation, resetPreview]);

  const openWithBranches = useCallback(
    (source: string, base: string) => {
      if (resolving()) {
        open();
        return;
      }
      resetPreview();
      patch({ interactiveMode: false, sourceBranch: source, targetBranch: base, rebaseError: null, isOpen: true });
    },
    [open, patch, resetPreview],
  );

  const close = useCallback(() => {
    if (current.current.action !== null) return;
    patch({ isOpen: false });
  }, [patch]);

  const setSourceBranch = useCallback(
    (name: string) => {
      patch({ sourceBranch: name, rebaseError: null });
      resetPreview();
    },
    [patch, resetPreview],
  );

  const setTargetBranch = useCallback(
    (name: string) => {
      patch({ targetBranch: name, rebaseError: null });
      resetPreview();
    },
    [patch, resetPreview],
  );

  const setInteractiveMode = useCallback(
    (on: boolean) => {
      if (current.current.action !== null || current.current.operation !== null) return;
      patch({ interactiveMode: on });
      resetPreview();
    },
    [patch, resetPreview],
  );

  const moveInteractiveCommit = useCallback(
    (index: number, step: number) => patch({ interactivePlan: movePlanItem(current.current.interactivePlan, index, step) }),
    [patch],
  );
  const setInteractiveAction = useCallback(
    (index: number, action: RebaseTodoAction) => patch({ interactivePlan: changePlanItem(current.current.interactivePlan, index, { action }) }),
    [patch],
  );
  const setInteractiveMessage = useCallback(
    (index: number, message: string) => patch({ interactivePlan: changePlanItem(current.current.interactivePlan, index, { message }) }),
    [patch],
  );

  /** Clears the held operation and closes the dialog once an action finished the rebase. */
  const finish = useCallback(() => patch({ operation: null, operationRepository: null, isOpen: false }), [patch]);

  const submit = useCallback(async () => {
    const { repository: repo, branches } = latest.current;
    const snapshot = current.current;
    const { sourceBranch: source, targetBranch: base, preview, interactiveMode: interactive, interactivePreview, interactivePlan } = snapshot;
    if (!repo || source === "" || base === "" || source === base || snapshot.action !== null || snapshot.previewLoading) return;
    if (!preview || preview.sourceBranch !== source || preview.baseBranch !== base || !preview.canRebase || preview.commitsToReapply <= 0) return;
    if (repo.mergeInProgress || repo.rebaseInProgress || snapshot.operation !== null) return;
    if (interactive && (!interactivePreview || interactivePlan.length !== interactivePreview.commits.length)) return;
    const rootPath = repo.root;
    const command = startCommand(interactive, source, base);
    patch({ rebaseError: null, action: "rebase" });
    const progress = latest.current.showProgress(
      interactive ? "Aplicando plan interactivo…" : "Reorganizando historial…",
      `Reaplicando ${source} sobre ${base}.${preview.requiresIsolatedWorktree ? " Tu workspace actual no cambiará." : ""}`,
    );
    try {
      const result = interactive
        ? await client.interactiveRebase(rootPath, source, base, interactivePlan)
        : await client.rebase(rootPath, source, base);
      progress.dismiss();
      if (!(await handleOutcome(rootPath, result, command))) return;
      const inPlace = preview.sourceIsWorkspace && !preview.requiresIsolatedWorktree;
      await latest.current.reloadRepository(rootPath, { moved: true, selectHead: inPlace }).catch(() => undefined);
      const after = await client.branches(rootPath).catch(() => branches);
      const ahead = after.find((branch) => branch.name === source)?.ahead ?? 0;
      finish();
      latest.current.showMessage(
        "Rebase completado",
        "success",
        `${reappliedText(interactive ? commitsWritten(interactivePlan) : preview.commitsToReapply, source, base)}${aheadSentence(ahead)}${publishedSentence(preview.publishedCommits)}`,
        undefined,
        { operation: "Rebase", command, active: false, problemKey: problemKey(rootPath) },
      );
    } catch (error) {
      progress.dismiss();
      await handleFailure(rootPath, error, { source, base, command });
    } finally {
      patch({ action: null });
    }
  }, [client, patch, handleOutcome, handleFailure, finish]);

  /** Runs one resolve action (continue or skip) and reports how the rebase ended. */
  const resolveStep = useCallback(
    async (kind: "continue" | "skip") => {
      const repo = latest.current.repository;
      const snapshot = current.current;
      if (!repo || snapshot.action !== null || !(snapshot.operation !== null || repo.rebaseInProgress)) return;
      const operation = snapshot.operation;
      const source = operation?.branchToRewrite ?? snapshot.sourceBranch;
      const base = operation?.baseBranch ?? snapshot.targetBranch;
      const command = kind === "continue" ? CONTINUE_COMMAND : SKIP_COMMAND;
      if (kind === "skip") {
        const accepted = await latest.current.confirmAction({
          title: "Omitir commit",
          description: "Se omitirá el commit actual y el rebase continuará con el siguiente.",
          consequence: "Sus cambios no se incluirán en la rama reescrita.",
          confirmLabel: "Omitir commit",
          intent: "warning",
          preference: "history",
        });
        if (!accepted || current.current.action !== null) return;
      }
      const rootPath = repo.root;
      const isolated = operation?.isolated === true || (operation?.temporaryWorktreePath ?? null) !== null;
      patch({ action: kind });
      const progress =
        kind === "continue"
          ? latest.current.showProgress(
              "Continuando rebase…",
              isolated ? `Completando ${source} sobre ${base} sin cambiar tu rama actual.` : "Aplicando la resolución preparada.",
            )
          : latest.current.showProgress("Omitiendo commit…", "Continuando con el siguiente commit del rebase.");
      try {
        const id = operation?.operationId ?? null;
        const result = kind === "continue" ? await client.continue(rootPath, id) : await client.skip(rootPath, id);
        progress.dismiss();
        if (!(await handleOutcome(rootPath, result, command))) return;
        // In place, Git rewrites the branch checked out in the workspace (HEAD is detached meanwhile,
        // so the status cannot tell which one it is; the record can).
        const selectHead = !isolated && (operation ? operation.branchToRewrite === operation.originalWorkspaceBranch : true);
        await latest.current.reloadRepository(rootPath, { moved: true, selectHead }).catch(() => undefined);
        finish();
        const published = publishedSentence(result.operation?.publishedCommits ?? 0);
        const text =
          kind === "continue"
            ? `${source !== "" ? source : "La rama"} terminó de reaplicarse sobre ${base !== "" ? base : "la base seleccionada"}.${published}`
            : `El rebase terminó sin aplicar el commit omitido.${published}`;
        latest.current.showMessage(kind === "continue" ? "Rebase completado" : "Commit omitido", "success", text, undefined, {
          operation: "Rebase",
          command,
          active: false,
          problemKey: problemKey(rootPath),
        });
      } catch (error) {
        progress.dismiss();
        await handleFailure(rootPath, error, { source, base, command });
      } finally {
        patch({ action: null });
      }
    },
    [client, patch, handleOutcome, handleFailure, finish],
  );

  const continueRebase = useCallback(() => resolveStep("continue"), [resolveStep]);
  const skipRebase = useCallback(() => resolveStep("skip"), [resolveStep]);

  const abortRebase = useCallback(async () => {
    const repo = latest.current.repository;
    const snapshot = current.current;
    if (!repo || snapshot.action !== null || !(snapshot.operation !== null || repo.rebaseInProgress)) return;
    const operation = snapshot.operation;
    const branch = operation?.branchToRewrite ?? snapshot.sourceBranch;
    const base = operation?.baseBranch ?? snapshot.targetBranch;
    const accepted = await latest.current.confirmAction({
      title: "Abortar rebase",
      description: `Se cancelará el rebase de «${branch !== "" ? branch : repo.branch}».`,
      consequence: "Se restaurará el estado anterior. No se hará stash ni se descartarán cambios del workspace.",
      confirmLabel: "Abortar rebase",
      intent: "danger",
      preference: "history",
    });
    if (!accepted || current.current.action !== null) return;
    const rootPath = repo.root;
    patch({ action: "abort" });
    const progress = latest.current.showProgress("Abortando rebase…", "Restaurando el estado anterior de la rama.");
    try {
      await client.abort(rootPath, operation?.operationId ?? null);
      progress.dismiss();
      await latest.current.reloadRepository(rootPath, { moved: true }).catch(() => undefined);
      finish();
      latest.current.showMessage("Rebase abortado", "success", `La rama ${branch !== "" ? branch : "actual"} volvió a su estado anterior.`, undefined, {
        operation: "Rebase",
        command: ABORT_COMMAND,
        active: false,
        problemKey: problemKey(rootPath),
      });
    } catch (error) {
      progress.dismiss();
      await handleFailure(rootPath, error, { source: branch, base, command: ABORT_COMMAND });
    } finally {
      patch({ action: null });
    }
  }, [client, patch, finish, handleFailure]);

  const cleanup = useCallback(async () => {
    const repo = latest.current.repository;
    const { operation, action } = current.current;
    if (!repo || !operation || operation.status !== "failed" || action !== null) return;
    const rootPath = repo.root;
    patch({ action: "abort" });
    try {
      await client.cleanup(rootPath, operation.operationId);
      finish();
      await latest.current.reloadRepository(rootPath, {}).catch(() => undefined);
      latest.current.showMessage("Operación limpiada", "success", "Se eliminó el estado inválido del rebase aislado.", undefined, { operation: "Rebase" });
    } catch (error) {
      patch({
        rebaseError: {
          title: CLEANUP_FAILED_TITLE,
          detail: "Revisa los detalles técnicos.",
          technicalDetail: errorMessage(error),
          sourceBranch: operation.branchToRewrite,
          baseBranch: operation.baseBranch,
        },
      });
    } finally {
      patch({ action: null });
    }
  }, [client, patch, finish]);

  // The stored preview counts only for the names now chosen.
  const preview = state.preview && state.preview.sourceBranch === state.sourceBranch && state.preview.baseBranch === state.targetBranch ? state.preview : null;
  const conflictRepoPath = state.operation?.temporaryWorktreePath ?? root;

  return useMemo(
    () => ({
      ...state,
      preview,
      conflictRepoPath,
      open,
      openWithBranches,
      close,
      setSourceBranch,
      setTargetBranch,
      setInteractiveMode,
      moveInteractiveCommit,
      setInteractiveAction,
      setInteractiveMessage,
      submit,
      continueRebase,
      abortRebase,
      skipRebase,
      cleanup,
      refreshOperation,
    }),
    [
      state,
      preview,
      conflictRepoPath,
      open,
      openWithBranches,
      close,
      setSourceBranch,
      setTargetBranch,
      setInteractiveMode,
      moveInteractiveCommit,
      setInteractiveAction,
      setInteractiveMessage,
      submit,
      continueRebase,
      abortRebase,
      skipRebase,
      cleanup,
      refreshOperation,
    ],
  );
}

export type RebaseFlow = ReturnType<typeof useRebaseFlow>;
