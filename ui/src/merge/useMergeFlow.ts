// The state and actions behind the merge dialog: choosing two local branches with a live
// preview, running the merge (in the workspace, or isolated when the target is not checked out),
// and following a merge that stopped on conflicts until it is continued, aborted or cleaned up.
// The choosing, the preview and the recorded merge's take-over are the shared operation flow's.

import { useCallback, useEffect, useMemo } from "react";
import { BackendError, backendError, errorMessage } from "../shared/backend";
import { mergeClient, type MergeClient, type MergeOperation, type MergePreview, type MergeStrategyWord } from "../shared/backend/clients";
import { failureOptions, type MessageOptions } from "../shared/notify";
import {
  announceSetAside,
  completedOnCheck,
  useOperationFlow,
  waitsForGit,
  type FlowBaseState,
  type FlowInputBase,
  type OperationAdapter,
} from "../shared/operations";

/** What the dialog says while a Git left running still works on the merge, when the backend gave no sentence. */
import { conflictEntries, type GitBranch, type RepositoryStatus, type StatusEntry } from "../shared/repository";
import {
  ABORT_MERGE_COMMAND,
  CONTINUE_MERGE_COMMAND,
  conflictSentence,
  mergeCommandText,
  mergeErrorCard,
  mergeProblemKey,
  type MergeErrorCard,
  type MergeFailureContext,
} from "./mergeText";

export type MergeAction = "merge" | "continue" | "abort";

/** The merge's types in the shared flow. */
interface MergeTypes {
  input: MergeFlowInput;
  record: MergeOperation;
  client: MergeClient;
  preview: MergePreview;
  card: MergeErrorCard;
  action: MergeAction;
  extra: { mergeStrategy: MergeStrategyWord };
}

export type MergeFlowState = Omit<FlowBaseState<MergeTypes>, "error"> & {
  mergeError: MergeErrorCard | null;
  mergeStrategy: MergeStrategyWord;
};

export interface MergeFlowInput extends FlowInputBase {
  mergeStrategy: MergeStrategyWord;
  /** Reads the repository again after a merge step; `selectHead` selects the new HEAD. */
  reloadRepository: (root: string, options: { operation: string; selectHead?: boolean }) => Promise<RepositoryStatus>;
  client?: MergeClient;
}

export interface MergeFlow extends MergeFlowState {
  /** Where the flow's conflicted files live: the temporary worktree, else the repository. */
  conflictRepoPath: string | null;
  open: () => void;
  openWithBranches: (source: string, target: string) => void;
  close: () => void;
  /** A press on the dialog's backdrop: closes it, unless it opened on its own and this is the first press since. */
  pressBackdrop: () => void;
  setSourceBranch: (name: string) => void;
  setTargetBranch: (name: string) => void;
  swapBranches: () => void;
  submit: () => Promise<void>;
  continueMerge: () => Promise<void>;
  abortMerge: () => Promise<void>;
  cleanup: () => Promise<void>;
  refreshOperation: () => Promise<void>;
}

/** What the merge adds to the shared flow: the commands it calls and its words. */
const MERGE: OperationAdapter<MergeTypes> = {
  kind: "merge",
  problemKey: mergeProblemKey,
  freshChoice: (input) => ({ mergeStrategy: input.mergeStrategy }),
  clearedWithPreview: {},
  startBranch: (repository, branches) => branches.find((branch) => branch.current)?.name ?? repository?.branch ?? "",
  adopt: (operation) => ({ sourceBranch: operation.sourceBranch, targetBranch: operation.targetBranch }),
  pendingNotice: (operation) => {
    if (waitsForGit(operation))
      return { title: "Merge pendiente", type: "info", text: operation.failureDetail ?? "", card: null };
    const failed = operation.status === "failed";
    return {
      title: failed ? "Merge pendiente inválido" : "Merge pendiente",
      type: failed ? "error" : "info",
      text: failed ? operation.failureDetail || "La operación aislada necesita limpieza." : `${operation.sourceBranch} → ${operation.targetBranch} requiere resolución.`,
      card: null,
    };
  },
  previewable: (source, target) => source !== "" && target !== "" && source !== target,
  loadPreview: async (client, root, state) => ({
    preview: await client.preview(root, state.sourceBranch, state.targetBranch, state.mergeStrategy),
  }),
  previewNames: (preview) => [preview.sourceBranch, preview.targetBranch],
  reload: (input, root) => input.reloadRepository(root, { operation: "Merge", selectHead: false }),
  cleanupCard: (operation, message) => ({
    title: "No se pudo limpiar la operación",
    detail: "Revisa los detalles técnicos.",
    technicalDetail: message,
    sourceBranch: operation.sourceBranch,
    targetBranch: operation.targetBranch,
  }),
};

const conflictsOf = (status: RepositoryStatus | null): StatusEntry[] => (status ? conflictEntries(status.files) : []);

type FailureContext = MergeFailureContext & { command: string };

export function useMergeFlow(input: MergeFlowInput): MergeFlow {
  const flow = useOperationFlow(MERGE, input, input.client ?? mergeClient);
  const { current, latest, client: service, patch, takeOver, finish, run } = flow;

  const reloadQuietly = useCallback(
    async (root: string, selectHead = false): Promise<RepositoryStatus | null> => {
      try {
        return await latest.current.reloadRepository(root, { operation: "Merge", selectHead });
      } catch {
        return null;
      }
    },
    [latest],
  );

  /** "Conflictos detectados" with a button that opens the first conflicted file. */
  const notifyConflicts = useCallback(
    (files: readonly StatusEntry[], folder: string, ariaLabel: string, options: MessageOptions, rejection?: string, title = "Conflictos detectados") => {
      const first = files[0]?.path;
      const sentence = conflictSentence(files.length);
      latest.current.showMessage(
        title,
        "error",
        rejection ? `${rejection} ${sentence}` : sentence,
        first ? { label: "Resolver conflictos", ariaLabel, run: () => latest.current.onResolveConflicts(first, folder), opensConflictEditor: true } : undefined,
        { errorKind: "conflict", ...options },
      );
    },
    [latest],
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
      finish();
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
    [finish, latest, reloadQuietly, service],
  );

  /**
   * A step Git refused without conflicted files (a hook, the signing program, another failure): the
   * error card with Git's own text. While it is shown the dialog offers no "Continuar merge".
   */
  const showRejection = useCallback(
    (failure: BackendError, context: FailureContext) => {
      const { message, kind } = failure;
      const card = mergeErrorCard(failure, context);
      // A refusal by a lock file is the backend's sentence, which names the file and what to do.
      if (kind === "locked") card.detail = message;
      patch({ error: card, isOpen: true });
      latest.current.showMessage(
        card.title,
        "error",
        card.detail,
        { label: "Ver detalles", ariaLabel: "Ver detalles del merge", run: () => patch({ isOpen: true }) },
        { operation: "Merge", command: context.command, details: card.technicalDetail, errorKind: kind },
      );
    },
    [latest, patch],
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
        if (operation && completedOnCheck(operation)) announceSetAside(latest.current.showMessage, "Merge", operation.failureDetail ?? "", context.command);
        else if (operation) {
          const worktreeStatus = await takeOver(operation);
          patch({ sourceBranch: operation.sourceBranch, targetBranch: operation.targetBranch, isOpen: true });
          const folder = operation.temporaryWorktreePath ?? root;
          const status = operation.temporaryWorktreePath ? worktreeStatus : await reloadQuietly(root);
          const failed = operation.status === "failed";
          // Without a conflicted file the record does not explain the failure: Git's own text does, below.
          if (failed || conflictsOf(status).length > 0) {
            notifyConflicts(
              conflictsOf(status),
              folder,
              "Resolver conflictos del merge",
              // A failed record is no conflict of its own: its notice offers no conflict resolution.
              failed ? failureOptions(error, history) : history,
              message,
              failed ? "Merge pendiente inválido" : "Conflictos detectados",
            );
            return;
          }
          showRejection(backendError(error), context);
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
      showRejection(backendError(error), context);
    },
    [latest, notifyConflicts, patch, reloadQuietly, service, showRejection, takeOver],
  );

  // While the dialog is closed the strategy follows the preference.
  const { isOpen, mergeStrategy } = flow.state;
  useEffect(() => {
    if (!isOpen && mergeStrategy !== input.mergeStrategy) patch({ mergeStrategy: input.mergeStrategy });
  }, [isOpen, mergeStrategy, input.mergeStrategy, patch]);

  const { setSourceBranch, setTargetBranch } = flow;
  const swapBranches = useCallback(() => {
    const { sourceBranch, targetBranch } = current.current;
    setSourceBranch(targetBranch);
    setTargetBranch(sourceBranch);
  }, [current, setSourceBranch, setTargetBranch]);

  const submit = useCallback(async () => {
    const repository = latest.current.repository;
    const { sourceBranch: source, targetBranch: target, mergeStrategy: strategy, preview, ...rest } = current.current;
    if (!repository || source === "" || target === "" || source === target || rest.action !== null || rest.previewLoading) return;
    if (!preview || preview.sourceBranch !== source || preview.targetBranch !== target || preview.status === "up-to-date" || !preview.canMerge) return;
    if (repository.mergeInProgress || repository.rebaseInProgress || rest.operation !== null) return;
    const root = repository.root;
    const command = mergeCommandText(source, target, strategy);
    const workspace = preview.workspaceBranch || repository.branch;
    patch({ error: null });
    await run(
      "merge",
      ["Fusionando ramas…", `Integrando ${source} en ${target}.${preview.requiresIsolatedWorktree ? " Tu rama actual no cambiará." : ""}`],
      async (dismiss) => {
        const result = await service.merge(root, source, target, strategy);
        dismiss();
        if (result.setAside) announceSetAside(latest.current.showMessage, "Merge", result.setAside.notice, command);
        if (result.status === "ready-to-continue") {
          // Git's rerere staged resolutions the user recorded before: the merge waits for a review.
          const operation = result.operation;
          if (operation?.isolated === true && operation.temporaryWorktreePath != null) await takeOver(operation);
          else await reloadQuietly(root);
          patch({ isOpen: true });
          latest.current.showMessage(
            "Merge listo para continuar",
            "info",
            "Git aplicó resoluciones de conflictos que ya habías registrado. Revísalas y continúa el merge.",
            undefined,
            {
              record: true,
              operation: "Merge",
              command,
              action: { kind: "resolve-merge", label: "Continuar merge" },
              active: true,
              problemKey: mergeProblemKey(root),
              details: result.output,
            },
          );
          return;
        }
        if (result.status === "conflicted") {
          const operation = result.operation;
          const isolated = operation?.isolated === true && operation.temporaryWorktreePath != null;
          const status = isolated ? await takeOver(operation) : await reloadQuietly(root);
          patch({ isOpen: true });
          // Only conflicted files make a conflict; a stop without any is Git's refusal, told in its own words.
          if (conflictsOf(status).length === 0) {
            showRejection(new BackendError(result.output), { sourceBranch: source, targetBranch: target, command });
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
      },
      (error) => handleFailure(root, error, { sourceBranch: source, targetBranch: target, command, isolated: preview.requiresIsolatedWorktree }),
    );
  }, [current, handleFailure, latest, notifyConflicts, patch, reloadQuietly, reportSuccess, run, service, showRejection, takeOver]);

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
    await run(
      "continue",
      ["Continuando merge…", isolated ? `Completando ${source} → ${target} sin cambiar tu rama actual.` : "Aplicando la resolución preparada."],
      async (dismiss) => {
        const result = await service.continue(root, operation?.operationId ?? null);
        dismiss();
        if (result.setAside) announceSetAside(latest.current.showMessage, "Merge", result.setAside.notice, command);
        await reportSuccess(root, source, target, repository.branch, "Merge completado", command, !isolated && target === repository.branch);
      },
      (error) => handleFailure(root, error, { sourceBranch: source, targetBranch: target, command }),
    );
  }, [current, handleFailure, latest, reportSuccess, run, service]);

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
    await run(
      "abort",
      ["Abortando merge…", `Restaurando ${target} al estado anterior.`],
      async (dismiss) => {
        const result = await service.abort(root, operation?.operationId ?? null);
        dismiss();
        if (result.setAside) announceSetAside(latest.current.showMessage, "Merge", result.setAside.notice, command);
        await reloadQuietly(root);
        finish();
        if (result.status !== "aborted") {
          // Git had already committed the merge: only its leftovers went, nothing was undone.
          latest.current.showMessage("El merge ya estaba confirmado", "info", result.output, undefined, {
            operation: "Merge",
            command,
            active: false,
            problemKey: mergeProblemKey(root),
          });
          return;
        }
        latest.current.showMessage("Merge abortado", "success", `No se realizaron cambios en ${target}.`, undefined, {
          operation: "Merge",
          command,
          active: false,
          problemKey: mergeProblemKey(root),
        });
      },
      (error) => handleFailure(root, error, { sourceBranch: operation?.sourceBranch, targetBranch: target, command }),
    );
  }, [current, finish, handleFailure, latest, reloadQuietly, run, service]);

  const { state, conflictRepoPath, open, openWithBranches, close, pressBackdrop, cleanup, refreshOperation } = flow;
  return useMemo(() => {
    const { error, ...rest } = state;
    return {
      ...rest,
      mergeError: error,
      conflictRepoPath,
      open,
      openWithBranches,
      close,
      pressBackdrop,
      setSourceBranch,
      setTargetBranch,
      swapBranches,
      submit,
      continueMerge,
      abortMerge,
      cleanup,
      refreshOperation,
    };
  }, [state, conflictRepoPath, open, openWithBranches, close, pressBackdrop, setSourceBranch, setTargetBranch, swapBranches, submit, continueMerge, abortMerge, cleanup, refreshOperation]);
}
