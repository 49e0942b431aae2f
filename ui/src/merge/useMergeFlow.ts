// The state and actions behind the merge dialog: choosing two local branches with a live
// preview, running the merge (in the workspace, or isolated when the target is not checked out),
// and following a merge that stopped on conflicts until it is continued, aborted or cleaned up.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { mergeClient, type MergeClient, type MergeOperation, type MergePreview, type MergeStrategyWord } from "../shared/backend/clients";
import type { ConfirmAction } from "../shared/confirm";
import type { MessageOptions, ShowMessage, ShowProgress } from "../shared/notify";
import { conflictEntries, type GitBranch, type RepositoryStatus, type StatusEntry } from "../shared/repository";
import {
  ABORT_MERGE_COMMAND,
  CONTINUE_MERGE_COMMAND,
  conflictSentence,
  mergeCommandText,
  mergeErrorCard,
  mergeProblemKey,
  type MergeErrorCard,
} from "./mergeText";

export type MergeAction = "merge" | "continue" | "abort";

export interface MergeFlowState {
  isOpen: boolean;
  preview: MergePreview | null;
  previewLoading: boolean;
  previewError: string | null;
  mergeError: MergeErrorCard | null;
  sourceBranch: string;
  targetBranch: string;
  mergeStrategy: MergeStrategyWord;
  /** The pending isolated merge the flow follows. */
  operation: MergeOperation | null;
  /** The status of that merge's temporary worktree. */
  operationRepository: RepositoryStatus | null;
  action: MergeAction | null;
}

export interface MergeFlowInput {
  repository: RepositoryStatus | null;
  branches: readonly GitBranch[];
  mergeStrategy: MergeStrategyWord;
  /** Reads the repository again after a merge step; `selectHead` selects the new HEAD. */
  reloadRepository: (root: string, options: { operation: string; selectHead?: boolean }) => Promise<RepositoryStatus>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** Opens the conflict editor for `file` of the repository or worktree at `folder`. */
  onResolveConflicts: (file: string, folder: string) => void;
  confirm: ConfirmAction;
  service?: MergeClient;
}

export interface MergeFlow extends MergeFlowState {
  /** Where the flow's conflicted files live: the temporary worktree, else the repository. */
  conflictRepoPath: string | null;
  open: () => void;
  openWithBranches: (source: string, target: string) => void;
  close: () => void;
  setSourceBranch: (name: string) => void;
  setTargetBranch: (name: string) => void;
  swapBranches: () => void;
  submit: () => Promise<void>;
  continueMerge: () => Promise<void>;
  abortMerge: () => Promise<void>;
  cleanup: () => Promise<void>;
  refreshOperation: () => Promise<void>;
}

const INITIAL: Omit<MergeFlowState, "mergeStrategy"> = {
  isOpen: false,
  preview: null,
  previewLoading: false,
  previewError: null,
  mergeError: null,
  sourceBranch: "",
  targetBranch: "",
  operation: null,
  operationRepository: null,
  action: null,
};

const conflictsOf = (status: RepositoryStatus | null): StatusEntry[] => (status ? conflictEntries(status.files) : []);

interface FailureContext {
  sourceBranch?: string;
  targetBranch?: string;
  command: string;
}

export function useMergeFlow(input: MergeFlowInput): MergeFlow {
  const service = input.service ?? mergeClient;
  const [state, setState] = useState<MergeFlowState>(() => ({ ...INITIAL, mergeStrategy: input.mergeStrategy }));
  // The newest state and input, for actions that run across awaits.
  const current = useRef(state);
  const latest = useRef(input);
  latest.current = input;
  const request = useRef(0);
  const checkedRoot = useRef<string | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const patch = useCallback((change: Partial<MergeFlowState>) => {
    current.current = { ...current.current, ...change };
    if (mounted.current) setState(current.current);
  }, []);

  /** Takes over a pending record and reads its worktree's status; answers that status. */
  const takeOver = useCallback(
    async (operation: MergeOperation | null): Promise<RepositoryStatus | null> => {
      patch({ operation });
      if (!operation || !operation.temporaryWorktreePath || operation.status === "failed") {
        patch({ operationRepository: null });
        return null;
      }
      try {
        const status = await service.inspect(operation.temporaryWorktreePath);
        patch({ operationRepository: status });
        return status;
      } catch {
        patch({ operationRepository: null });
        return null;
      }
    },
    [patch, service],
  );

  const refreshPreview = useCallback(
    (source: string, target: string, strategy: MergeStrategyWord) => {
      const id = ++request.current;
      patch({ preview: null, previewError: null });
      const repository = latest.current.repository;
      const held = current.current.operation !== null;
      if (!repository || source === "" || target === "" || source === target || held || repository.mergeInProgress || repository.rebaseInProgress) {
        patch({ previewLoading: false });
        return;
      }
      patch({ previewLoading: true });
      service.preview(repository.root, source, target, strategy).then(
        (preview) => {
          if (id === request.current) patch({ preview, previewLoading: false });
        },
        (error: unknown) => {
          if (id === request.current) patch({ previewError: errorMessage(error), previewLoading: false });
        },
      );
    },
    [patch, service],
  );

  const reloadQuietly = useCallback(async (root: string, selectHead = false): Promise<RepositoryStatus | null> => {
    try {
      return await latest.current.reloadRepository(root, { operation: "Merge", selectHead });
    } catch {
      return null;
    }
  }, []);

  /** "Conflictos detectados" with a button that opens the first conflicted file. */
  const notifyConflicts = useCallback(
    (files: readonly StatusEntry[], folder: string, ariaLabel: string, options: MessageOptions, rejection?: string, title = "Conflictos detectados") => {
      const first = files[0]?.path;
      const sentence = conflictSentence(files.length);
      latest.current.showMessage(
        title,
        "error",
        rejection ? `${rejection} ${sentence}` : sentence,
        first ? { label: "Resolver conflictos", ariaLabel, run: () => latest.current.onResolveConflicts(first, folder) } : undefined,
        options,
      );
    },
    [],
  );

  /** What the user sees after the merge moved its target: reload, branch counts, the notice. */
  const reportSuccess = useCallback(
    async (root: string, source: string, target: string, workspace: string, title: string, command: string, selectHead: boolean) => {
      await reloadQuietly(root, selectHead);
      let branches: GitBranch[] = [];
      try {
        branches = await service.branches(root);
      } catch {
        // Without the list the note on unpublished commits is left out.
      }
      patch({ operation: null, operationRepository: null, isOpen: false });
      const branch = branches.find((candidate) => candidate.name === target);
      const ahead = branch && branch.upstream ? branch.ahead : 0;
      const text =
        `${source || "La rama origen"} se integró en ${target}.` +
        (workspace !== "" && target !== workspace ? ` Sigues trabajando en ${workspace}.` : "") +
        (ahead === 1 ? ` ${target} tiene ${ahead} commit pendiente de publicar.` : ahead > 1 ? ` ${target} tiene ${ahead} commits pendientes de publicar.` : "");
      latest.current.showMessage(title, "success", text, undefined, {
        operation: "Merge",
        command,
        active: false,
        problemKey: mergeProblemKey(root),
      });
    },
    [patch, reloadQuietly, service],
  );

  /**
   * A step Git refused without conflicted files (a hook, the signing program, another failure): the
   * error card with Git's own text. While it is shown the dialog offers no "Continuar merge".
   */
  const showRejection = useCallback(
    (message: string, context: FailureContext) => {
      const card = mergeErrorCard(message, context);
      patch({ mergeError: card, isOpen: true });
      latest.current.showMessage(
        card.title,
        "error",
        card.detail,
        { label: "Ver detalles", ariaLabel: "Ver detalles del merge", run: () => patch({ isOpen: true }) },
        { operation: "Merge", command: context.command, details: message },
      );
    },
    [patch],
  );

  /** A failed step: a merge stopped on conflicts first (with the rejection's own text), else the error card. */
  const handleFailure = useCallback(
    async (root: string, error: unknown, context: FailureContext) => {
      const message = errorMessage(error);
      const history: MessageOptions = {
        record: true,
        operation: "Merge",
        command: context.command,
        action: { kind: "resolve-merge", label: "Resolver merge" },
        active: true,
        problemKey: mergeProblemKey(root),
      };
      try {
        const operation = await service.pending(root);
        if (operation) {
          const worktreeStatus = await takeOver(operation);
          patch({ sourceBranch: operation.sourceBranch, targetBranch: operation.targetBranch, isOpen: true });
          const folder = operation.temporaryWorktreePath ?? root;
          const status = operation.temporaryWorktreePath ? worktreeStatus : await reloadQuietly(root);
          const failed = operation.status === "failed";
          // Without a conflicted file the record does not explain the failure: Git's own text does, below.
          if (failed || conflictsOf(status).length > 0) {
            notifyConflicts(conflictsOf(status), folder, "Resolver conflictos del merge", history, message, failed ? "Merge pendiente inválido" : "Conflictos detectados");
            return;
          }
          showRejection(message, context);
          return;
        }
      } catch {
        // The check is a courtesy; the error card below still explains the failure.
      }
      const status = await reloadQuietly(root);
      if (status?.mergeInProgress && conflictsOf(status).length > 0) {
        patch({ isOpen: true });
        notifyConflicts(conflictsOf(status), root, "Resolver conflictos del merge", { record: true, operation: "Merge", command: context.command }, message);
        return;
      }
      showRejection(message, context);
    },
    [notifyConflicts, patch, reloadQuietly, service, showRejection, takeOver],
  );

  const refreshOperation = useCallback(async () => {
    const root = latest.current.repository?.root;
    if (!root) return;
    try {
      await takeOver(await service.pending(root));
    } catch {
      // The dialog keeps what it showed.
    }
  }, [service, takeOver]);

  // A repository opened (or switched to): a merge recorded for it is taken over at once.
  const root = input.repository?.root ?? null;
  useEffect(() => {
    if (root === null || root === checkedRoot.current) return;
    const previous = checkedRoot.current;
    checkedRoot.current = root;
    // What the flow followed belongs to the repository left behind.
    if (previous !== null && current.current.action === null) {
      request.current++;
      patch({ ...INITIAL, mergeStrategy: latest.current.mergeStrategy });
    }
    service.pending(root).then(
      async (operation) => {
        if (!operation || !mounted.current || latest.current.repository?.root !== root) return;
        await takeOver(operation);
        patch({ sourceBranch: operation.sourceBranch, targetBranch: operation.targetBranch, isOpen: true });
        const failed = operation.status === "failed";
        latest.current.showMessage(
          failed ? "Merge pendiente inválido" : "Merge pendiente",
          failed ? "error" : "info",
          failed ? operation.failureDetail || "La operación aislada necesita limpieza." : `${operation.sourceBranch} → ${operation.targetBranch} requiere resolución.`,
          undefined,
          {
            record: true,
            operation: "Merge",
            action: { kind: "resolve-merge", label: "Continuar resolución" },
            active: true,
            problemKey: mergeProblemKey(root),
          },
        );
      },
      () => undefined,
    );
  }, [root, patch, service, takeOver]);

  // While the dialog is closed the strategy follows the preference.
  useEffect(() => {
    if (!state.isOpen && state.mergeStrategy !== input.mergeStrategy) patch({ mergeStrategy: input.mergeStrategy });
  }, [state.isOpen, state.mergeStrategy, input.mergeStrategy, patch]);

  const open = useCallback(() => {
    if (current.current.operation) {
      // Reopened after a refusal, the merge may be tried again.
      patch({ isOpen: true, mergeError: null });
      void refreshOperation();
      return;
    }
    const { branches, repository, mergeStrategy } = latest.current;
    request.current++;
    patch({
      sourceBranch: branches.find((branch) => branch.current)?.name ?? repository?.branch ?? "",
      targetBranch: "",
      mergeStrategy,
      mergeError: null,
      preview: null,
      previewError: null,
      previewLoading: false,
      isOpen: true,
    });
  }, [patch, refreshOperation]);

  const openWithBranches = useCallback(
    (source: string, target: string) => {
      if (current.current.operation) {
        open();
        return;
      }
      const strategy = latest.current.mergeStrategy;
      patch({ sourceBranch: source, targetBranch: target, mergeStrategy: strategy, mergeError: null, isOpen: true });
      refreshPreview(source, target, strategy);
    },
    [open, patch, refreshPreview],
  );

  const close = useCallback(() => {
    if (current.current.action === null) patch({ isOpen: false });
  }, [patch]);

  const setSourceBranch = useCallback(
    (name: string) => {
      patch({ sourceBranch: name, mergeError: null });
      refreshPreview(name, current.current.targetBranch, current.current.mergeStrategy);
    },
    [patch, refreshPreview],
  );

  const setTargetBranch = useCallback(
    (name: string) => {
      patch({ targetBranch: name, mergeError: null });
      refreshPreview(current.current.sourceBranch, name, current.current.mergeStrategy);
    },
    [patch, refreshPreview],
  );

  const swapBranches = useCallback(() => {
    const { sourceBranch, targetBranch, mergeStrategy } = current.current;
    patch({ sourceBranch: targetBranch, targetBranch: sourceBranch, mergeError: null });
    refreshPreview(targetBranch, sourceBranch, mergeStrategy);
  }, [patch, refreshPreview]);

  const submit = useCallback(async () => {
    const repository = latest.current.repository;
    const { sourceBranch: source, targetBranch: target, mergeStrategy: strategy, preview, ...rest } = current.current;
    if (!repository || source === "" || target === "" || source === target || rest.action !== null || rest.previewLoading) return;
    if (!preview || preview.sourceBranch !== source || preview.targetBranch !== target || preview.status === "up-to-date" || !preview.canMerge) return;
    if (repository.mergeInProgress || repository.rebaseInProgress || rest.operation !== null) return;
    const root = repository.root;
    const command = mergeCommandText(source, target, strategy);
    const workspace = preview.workspaceBranch || repository.branch;
    patch({ mergeError: null, action: "merge" });
    const progress = latest.current.showProgress(
      "Fusionando ramas…",
      `Integrando ${source} en ${target}.${preview.requiresIsolatedWorktree ? " Tu rama actual no cambiará." : ""}`,
    );
    try {
      const result = await service.merge(root, source, target, strategy);
      progress.dismiss();
      if (result.status === "conflicted") {
        const operation = result.operation;
        const isolated = operation?.isolated === true && operation.temporaryWorktreePath != null;
        const status = isolated ? await takeOver(operation) : await reloadQuietly(root);
        patch({ isOpen: true });
        // Only conflicted files make a conflict; a stop without any is Git's refusal, told in its own words.
        if (conflictsOf(status).length === 0) {
          showRejection(result.output, { sourceBranch: source, targetBranch: target, command });
          return;
        }
        if (isolated && operation?.temporaryWorktreePath) {
          notifyConflicts(conflictsOf(status), operation.temporaryWorktreePath, "Resolver conflictos del merge aislado", {
            record: true,
            operation: "Merge",
            command,
            action: { kind: "resolve-merge", label: "Resolver merge" },
            active: true,
            problemKey: mergeProblemKey(root),
          });
        } else {
          notifyConflicts(conflictsOf(status), root, "Resolver conflictos del merge", { record: true, operation: "Merge", command });
        }
        return;
      }
      const fastForward = preview.status === "fast-forward" && !preview.willCreateMergeCommit;
      await reportSuccess(root, source, target, workspace, fastForward ? "Fast-forward completado" : "Merge completado", command, target === workspace);
    } catch (error) {
      progress.dismiss();
      await handleFailure(root, error, { sourceBranch: source, targetBranch: target, command });
    } finally {
      patch({ action: null });
    }
  }, [handleFailure, notifyConflicts, patch, reloadQuietly, reportSuccess, service, showRejection, takeOver]);

  const continueMerge = useCallback(async () => {
    const repository = latest.current.repository;
    const { operation, action, sourceBranch, targetBranch } = current.current;
    if (!repository || action !== null || (!operation && !repository.mergeInProgress)) return;
    const root = repository.root;
    const isolated = operation?.temporaryWorktreePath != null;
    const target = operation?.targetBranch || targetBranch || repository.branch;
    // A merge in the workspace names no source of its own; the dialog's may be the target itself.
    const source = operation?.sourceBranch || (sourceBranch !== target ? sourceBranch : "");
    const command = CONTINUE_MERGE_COMMAND;
    patch({ action: "continue" });
    const progress = latest.current.showProgress(
      "Continuando merge…",
      isolated ? `Completando ${source} → ${target} sin cambiar tu rama actual.` : "Aplicando la resolución preparada.",
    );
    try {
      await service.continue(root, operation?.operationId ?? null);
      progress.dismiss();
      await reportSuccess(root, source, target, repository.branch, "Merge completado", command, !isolated && target === repository.branch);
    } catch (error) {
      progress.dismiss();
      await handleFailure(root, error, { sourceBranch: source, targetBranch: target, command });
    } finally {
      patch({ action: null });
    }
  }, [handleFailure, patch, reportSuccess, service]);

  const abortMerge = useCallback(async () => {
    const repository = latest.current.repository;
    const { operation, action } = current.current;
    if (!repository || action !== null || (!operation && !repository.mergeInProgress)) return;
    const isolated = operation?.temporaryWorktreePath != null;
    const agreed = await latest.current.confirm({
      title: "Abortar merge",
      description: isolated && operation ? `Se abortará ${operation.sourceBranch} → ${operation.targetBranch}.` : "Se descartará el estado intermedio del merge.",
      consequence: isolated ? "La rama destino volverá a su estado anterior y tu workspace seguirá intacto." : "La rama volverá al punto anterior.",
      confirmLabel: "Abortar merge",
      intent: "danger",
      preference: "history",
    });
    if (!agreed || current.current.action !== null) return;
    const root = repository.root;
    const target = operation?.targetBranch || repository.branch;
    const command = ABORT_MERGE_COMMAND;
    patch({ action: "abort" });
    const progress = latest.current.showProgress("Abortando merge…", `Restaurando ${target} al estado anterior.`);
    try {
      await service.abort(root, operation?.operationId ?? null);
      progress.dismiss();
      await reloadQuietly(root);
      patch({ operation: null, operationRepository: null, isOpen: false });
      latest.current.showMessage("Merge abortado", "success", `No se realizaron cambios en ${target}.`, undefined, {
        operation: "Merge",
        command,
        active: false,
        problemKey: mergeProblemKey(root),
      });
    } catch (error) {
      progress.dismiss();
      await handleFailure(root, error, { sourceBranch: operation?.sourceBranch, targetBranch: target, command });
    } finally {
      patch({ action: null });
    }
  }, [handleFailure, patch, reloadQuietly, service]);

  const cleanup = useCallback(async () => {
    const repository = latest.current.repository;
    const { operation, action } = current.current;
    if (!repository || !operation || operation.status !== "failed" || action !== null) return;
    const root = repository.root;
    patch({ action: "abort" });
    try {
      await service.cleanup(root, operation.operationId);
      patch({ operation: null, operationRepository: null, isOpen: false });
      await reloadQuietly(root);
      latest.current.showMessage("Operación limpiada", "success", "Se eliminó el estado inválido del merge aislado.", undefined, { operation: "Merge" });
    } catch (error) {
      patch({
        mergeError: {
          title: "No se pudo limpiar la operación",
          detail: "Revisa los detalles técnicos.",
          technicalDetail: errorMessage(error),
          sourceBranch: operation.sourceBranch,
          targetBranch: operation.targetBranch,
        },
      });
    } finally {
      patch({ action: null });
    }
  }, [patch, reloadQuietly, service]);

  const conflictRepoPath = state.operation?.temporaryWorktreePath ?? input.repository?.root ?? null;
  return useMemo(
    () => ({
      ...state,
      conflictRepoPath,
      open,
      openWithBranches,
      close,
      setSourceBranch,
      setTargetBranch,
      swapBranches,
      submit,
      continueMerge,
      abortMerge,
      cleanup,
      refreshOperation,
    }),
    [state, conflictRepoPath, open, openWithBranches, close, setSourceBranch, setTargetBranch, swapBranches, submit, continueMerge, abortMerge, cleanup, refreshOperation],
  );
}
