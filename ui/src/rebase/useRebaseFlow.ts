// The state and actions behind the rebase dialog: choosing the branches, the
// preview, the interactive plan, starting the rebase, and resolving one that
// stopped (continue, skip, abort, or clean up a failed operation).

import { useCallback, useMemo } from "react";
import { errorDetail, errorKind, errorMessage, failureDetails } from "../shared/backend";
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
import {
  announceSetAside,
  completedOnCheck,
  onlyAbortLeft,
  useOperationFlow,
  waitsForGit,
  type FlowBaseState,
  type FlowInputBase,
  type OperationAdapter,
} from "../shared/operations";
import { failureOptions } from "../shared/notify";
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

/** What the dialog says while a Git left running still rewrites the branch, when the backend gave no sentence. */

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

export interface RebaseFlowInput extends FlowInputBase {
  reloadRepository: (root: string, options: RebaseReload) => Promise<RepositoryStatus>;
  client?: RebaseClient;
}

type RebaseExtra = {
  interactiveMode: boolean;
  interactivePreview: InteractiveRebasePreview | null;
  interactivePlan: RebaseTodoItem[];
};

/** The rebase's types in the shared flow. */
interface RebaseTypes {
  input: RebaseFlowInput;
  record: RebaseOperation;
  client: RebaseClient;
  preview: RebasePreview;
  card: RebaseErrorCard;
  action: RebaseAction;
  extra: RebaseExtra;
}

export type RebaseFlowState = Omit<FlowBaseState<RebaseTypes>, "error"> &
  RebaseExtra & { rebaseError: RebaseErrorCard | null };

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

/** The branches, mode and plan of a pending record become the dialog's. */
const adoptRecord = (operation: RebaseOperation) => ({
  sourceBranch: operation.branchToRewrite,
  targetBranch: operation.baseBranch,
  interactiveMode: operation.interactive,
  ...(operation.interactiveTodo ? { interactivePlan: operation.interactiveTodo } : {}),
});

/** What the rebase adds to the shared flow: the commands it calls, its words and the interactive plan. */
const REBASE: OperationAdapter<RebaseTypes> = {
  kind: "rebase",
  problemKey,
  freshChoice: () => ({ interactiveMode: false }),
  clearedWithPreview: { interactivePreview: null, interactivePlan: [] },
  startBranch: workspaceBranchOf,
  adopt: adoptRecord,
  pendingNotice: (operation) => {
    if (waitsForGit(operation))
      return { title: "Rebase pendiente", type: "info", text: operation.failureDetail ?? "", card: null };
    if (onlyAbortLeft(operation) && operation.failureDetail)
      return { title: "Rebase pendiente", type: "error", text: operation.failureDetail, card: null };
    const failed = operation.status === "failed";
    return {
      title: failed ? "Rebase pendiente inválido" : "Rebase pendiente",
      type: failed ? "error" : "info",
      text: failed ? (operation.failureDetail ?? "La operación necesita revisión.") : `${operation.branchToRewrite} se está reaplicando sobre ${operation.baseBranch}.`,
      card: failed
        ? {
            title: "Rebase pendiente inválido",
            detail: operation.failureDetail ?? "La operación necesita revisión antes de continuar.",
            technicalDetail: operation.failureDetail ?? "Estado persistido inválido.",
            sourceBranch: operation.branchToRewrite,
            baseBranch: operation.baseBranch,
          }
        : null,
    };
  },
  previewable: (source, target) => source !== "" && target !== "",
  loadPreview: (client, root, state) =>
    state.interactiveMode
      ? client
          .previewInteractive(root, state.sourceBranch, state.targetBranch)
          .then((value) => ({ preview: value.preview, interactivePreview: value, interactivePlan: planFromCommits(value.commits) }))
      : client.preview(root, state.sourceBranch, state.targetBranch).then((preview) => ({ preview })),
  previewNames: (preview) => [preview.sourceBranch, preview.baseBranch],
  reload: (input, root) => input.reloadRepository(root, {}),
  cleanupCard: (operation, message) => ({
    title: CLEANUP_FAILED_TITLE,
    detail: "Revisa los detalles técnicos.",
    technicalDetail: message,
    sourceBranch: operation.branchToRewrite,
    baseBranch: operation.baseBranch,
  }),
};

export function useRebaseFlow(input: RebaseFlowInput) {
  const flow = useOperationFlow(REBASE, input, input.client ?? rebaseClient);
  const { current, latest, client, patch, takeOver: takeOperation, finish, run } = flow;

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
    [client, latest, patch],
  );

  const announceConflicts = useCallback(
    (rootPath: string, folder: string, status: RepositoryStatus | null, command: string, details?: string) => {
      const conflicts = conflictsOf(status);
      const first = conflicts[0]?.path ?? null;
      latest.current.showMessage(
        "Conflictos durante el rebase",
        "error",
        conflictFilesText(conflicts.length),
        {
          label: "Resolver conflictos",
          ariaLabel: "Resolver conflictos del rebase",
          run: () => {
            if (first) latest.current.onResolveConflicts(first, folder);
          },
          opensConflictEditor: true,
        },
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
    },
    [latest],
  );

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
    [takeOperation, current, readStopFolder, patch, announceConflicts, latest],
  );

  const handleFailure = useCallback(
    async (rootPath: string, error: unknown, context: { source: string; base: string; command: string }) => {
      const message = errorMessage(error);
      const { showMessage } = latest.current;
      try {
        const operation = await client.pending(rootPath);
        if (operation && completedOnCheck(operation)) announceSetAside(showMessage, "Rebase", operation.failureDetail ?? "", context.command);
        else if (operation) {
          const known = await takeOperation(operation);
          patch(adoptRecord(operation));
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
            patch({ error: card });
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
          // Without conflicted files the record does not explain the failure: Git's own text does,
          // below. Nor do they explain files of the user's in Git's way (an abort refused while the
          // stop's conflicts are still there): the backend's sentence names those files.
          if (conflictsOf(status).length > 0 && errorKind(error) !== "would-overwrite") {
            announceConflicts(rootPath, operation.temporaryWorktreePath ?? rootPath, status, context.command, failureDetails(error));
            return;
          }
        }
      } catch {
        // No record could be read: the message itself is all there is.
      }
      const failure = actionFailure(error, context.source, context.command);
      patch({
        error: { ...failure, technicalDetail: errorDetail(error) ?? message, sourceBranch: context.source, baseBranch: context.base, command: context.command },
        isOpen: true,
      });
      showMessage(
        failure.title,
        "error",
        failure.detail,
        { label: "Ver detalles", ariaLabel: "Ver detalles del rebase", run: openDialog },
        failureOptions(error, { operation: "Rebase", command: context.command }),
      );
    },
    [client, latest, takeOperation, patch, readStopFolder, announceConflicts, openDialog],
  );

  const setInteractiveMode = useCallback(
    (on: boolean) => {
      if (current.current.action !== null || current.current.operation !== null) return;
      patch({ interactiveMode: on });
    },
    [current, patch],
  );

  const moveInteractiveCommit = useCallback(
    (index: number, step: number) => patch({ interactivePlan: movePlanItem(current.current.interactivePlan, index, step) }),
    [current, patch],
  );
  const setInteractiveAction = useCallback(
    (index: number, action: RebaseTodoAction) => patch({ interactivePlan: changePlanItem(current.current.interactivePlan, index, { action }) }),
    [current, patch],
  );
  const setInteractiveMessage = useCallback(
    (index: number, message: string) => patch({ interactivePlan: changePlanItem(current.current.interactivePlan, index, { message }) }),
    [current, patch],
  );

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
    patch({ error: null });
    await run(
      "rebase",
      [
        interactive ? "Aplicando plan interactivo…" : "Reorganizando historial…",
        `Reaplicando ${source} sobre ${base}.${preview.requiresIsolatedWorktree ? " Tu workspace actual no cambiará." : ""}`,
      ],
      async (dismiss) => {
        const result = interactive ? await client.interactiveRebase(rootPath, source, base, interactivePlan) : await client.rebase(rootPath, source, base);
        dismiss();
        if (result.setAside) announceSetAside(latest.current.showMessage, "Rebase", result.setAside.notice, command);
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
      },
      (error) => handleFailure(rootPath, error, { source, base, command }),
    );
  }, [client, current, latest, patch, run, handleOutcome, handleFailure, finish]);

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
        const accepted = await latest.current.confirm({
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
      await run(
        kind,
        kind === "continue"
          ? ["Continuando rebase…", isolated ? `Completando ${source} sobre ${base} sin cambiar tu rama actual.` : "Aplicando la resolución preparada."]
          : ["Omitiendo commit…", "Continuando con el siguiente commit del rebase."],
        async (dismiss) => {
          const id = operation?.operationId ?? null;
          const result = kind === "continue" ? await client.continue(rootPath, id) : await client.skip(rootPath, id);
          dismiss();
          // What the skip took out of Git's way, or the user had left in a temporary worktree that
          // went, is said whatever the rebase does next.
          if (result.setAside) announceSetAside(latest.current.showMessage, "Rebase", result.setAside.notice, command);
          if (!(await handleOutcome(rootPath, result, command))) return;
          if (result.status === "aborted") {
            // Git had already aborted the rebase before it could remove its state: nothing was
            // applied, and the answer says so.
            await latest.current.reloadRepository(rootPath, { moved: true }).catch(() => undefined);
            finish();
            latest.current.showMessage("Rebase abortado", "info", result.output, undefined, {
              operation: "Rebase",
              command,
              active: false,
              problemKey: problemKey(rootPath),
            });
            return;
          }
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
        },
        (error) => handleFailure(rootPath, error, { source, base, command }),
      );
    },
    [client, current, latest, run, handleOutcome, handleFailure, finish],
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
    const accepted = await latest.current.confirm({
      title: "Abortar rebase",
      description: `Se cancelará el rebase de «${branch !== "" ? branch : repo.branch}».`,
      consequence: "Se restaurará el estado anterior. No se hará stash ni se descartarán cambios del workspace.",
      confirmLabel: "Abortar rebase",
      intent: "danger",
      preference: "history",
    });
    if (!accepted || current.current.action !== null) return;
    const rootPath = repo.root;
    await run(
      "abort",
      ["Abortando rebase…", "Restaurando el estado anterior de la rama."],
      async (dismiss) => {
        const result = await client.abort(rootPath, operation?.operationId ?? null);
        dismiss();
        await latest.current.reloadRepository(rootPath, { moved: true }).catch(() => undefined);
        finish();
        // The answer names where files a half-applied step left in Git's way were moved: files
        // were moved, so the notice is a warning read whole, until the user closes it.
        const restored = `La rama ${branch !== "" ? branch : "actual"} volvió a su estado anterior.`;
        const output = result.output.trim();
        const movedAside = result.setAside !== undefined;
        latest.current.showMessage("Rebase abortado", movedAside ? "warning" : "success", output === "" ? restored : `${restored} ${output}`, undefined, {
          operation: "Rebase",
          command: ABORT_COMMAND,
          active: false,
          problemKey: problemKey(rootPath),
          ...(movedAside ? { advice: true } : {}),
        });
      },
      (error) => handleFailure(rootPath, error, { source: branch, base, command: ABORT_COMMAND }),
    );
  }, [client, current, latest, run, finish, handleFailure]);

  const { state, conflictRepoPath, open, openWithBranches, close, pressBackdrop, setSourceBranch, setTargetBranch, cleanup, refreshOperation } = flow;
  return useMemo(() => {
    const { error, ...rest } = state;
    return {
      ...rest,
      rebaseError: error,
      conflictRepoPath,
      open,
      openWithBranches,
      close,
      pressBackdrop,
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
    };
  }, [
    state,
    conflictRepoPath,
    open,
    openWithBranches,
    close,
    pressBackdrop,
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
  ]);
}

export type RebaseFlow = ReturnType<typeof useRebaseFlow>;
