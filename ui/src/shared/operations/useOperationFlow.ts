// The machine behind the merge and rebase dialogs: choosing two branches with a live preview,
// taking over the operation recorded for a repository (one check per repository opened), and
// the steps every action shares (its progress, its running mark, the cleanup of a failed
// operation). What differs between the two (the records' and previews' branch names, the
// preview's call, the rebase's plan, the notices' words) comes from an adapter; the merge and
// rebase hooks add their own actions on top.

import { useCallback, useEffect, useMemo, useRef, useState, type MutableRefObject } from "react";
import { backendError, errorKind, errorMessage, type BackendError } from "../backend";
import type { ConfirmAction } from "../confirm";
import { failureOptions, type MessageType, type ShowMessage, type ShowProgress } from "../notify";
import type { GitBranch, RepositoryStatus, StatusEntry } from "../repository";

/** What the machine reads of an operation record. */
export interface FlowRecord {
  operationId: string;
  temporaryWorktreePath: string | null;
  status: string;
  failureDetail: string | null;
}

/**
 * The status a pending check answers while a Git left running by a closed or killed session of
 * the application still works on the operation: nothing that starts Git is offered until it
 * ends, and the record's `failureDetail` is the sentence to show.
 */
export const OPERATION_WAITING = "waiting";

/** Whether the operation waits for a Git that still works on it. */
export const waitsForGit = (operation: FlowRecord | null | undefined): boolean => operation?.status === OPERATION_WAITING;

/** A pending check's answer, never stored: Git lost a step or left one half applied, and only the abort gets the user out. */
export const OPERATION_INTERRUPTED = "interrupted";

export const onlyAbortLeft = (operation: FlowRecord | null | undefined): boolean => operation?.status === OPERATION_INTERRUPTED;

/**
 * A pending check's answer, never stored: the check found the operation finished and completed
 * it, and what the user had left in its temporary worktree was kept aside; the record's
 * `failureDetail` says where. Nothing is pending any more.
 */
export const OPERATION_COMPLETED = "completed";

export const completedOnCheck = (operation: FlowRecord | null | undefined): boolean => operation?.status === OPERATION_COMPLETED;

/** How often a waiting operation is checked again. */
export const WAITING_RECHECK_MS = 2000;

/** The backend calls the machine itself makes. */
export interface FlowClient<Op> {
  pending(repoPath: string): Promise<Op | null>;
  inspect(path: string): Promise<RepositoryStatus>;
  /** The sentence naming what the cleanup kept aside, null when it kept nothing. */
  cleanup(repoPath: string, operationId: string): Promise<string | null>;
}

/**
 * Tells the user where a command of the operation put what it kept aside: a warning read whole,
 * kept in the centre until closed.
 */
export function announceSetAside(showMessage: ShowMessage, word: string, notice: string, command?: string) {
  showMessage("Archivos apartados", "warning", notice, undefined, { operation: word, ...(command ? { command } : {}), active: false, advice: true });
}

/** What every flow receives from the window. */
export interface FlowInputBase {
  repository: RepositoryStatus | null;
  branches: readonly GitBranch[];
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** Opens the conflict editor for `file` of the repository or worktree at `folder`. */
  onResolveConflicts: (file: string, folder: string) => void;
  confirm: ConfirmAction;
}

/** What the merge and rebase dialogs receive of the conflict layer, under the same names. */
export interface OperationConflictProps {
  /** The conflicted files of the folder the operation waits in. */
  conflicts: readonly StatusEntry[];
  /** The conflicted file being staged, if any. */
  preparingPath: string | null;
  onReturnToWorkingTree: () => void;
  onInspectConflict: (entry: StatusEntry) => void;
  onResolveConflict: (entry: StatusEntry) => void;
  onPrepareConflict: (entry: StatusEntry) => void;
}

/** Which operation a flow runs; its words, its notification action and its Git state follow from it. */
export type OperationKind = "merge" | "rebase";

/**
 * The types of one kind of operation: the window's input, the client, the stored record, the
 * preview, the card shown in the dialog, the actions' names and the state the kind adds.
 */
export interface OperationTypes {
  input: FlowInputBase;
  record: FlowRecord;
  client: FlowClient<this["record"]>;
  preview: unknown;
  card: unknown;
  action: string;
  extra: object;
}

/** The state both dialogs share; `error` is the card shown inside the dialog. */
export interface FlowBaseState<T extends OperationTypes> {
  isOpen: boolean;
  /**
   * The pending check opened the dialog on its own, over a window the user may be pressing on
   * that moment (its toolbar's resolve button, for one): the first press on the backdrop is
   * taken as aimed at the window under it, not as a wish to close.
   */
  openedOnItsOwn: boolean;
  preview: T["preview"] | null;
  previewLoading: boolean;
  /** Why the preview failed, with the kind the backend gave it. */
  previewError: BackendError | null;
  error: T["card"] | null;
  sourceBranch: string;
  targetBranch: string;
  /** The pending operation the flow follows. */
  operation: T["record"] | null;
  /** The status of that operation's temporary worktree. */
  operationRepository: RepositoryStatus | null;
  action: T["action"] | null;
}

export type FlowState<T extends OperationTypes> = FlowBaseState<T> & T["extra"];

/** A change of some of the state's fields. */
export type FlowChange<T extends OperationTypes> = Partial<FlowBaseState<T>> & Partial<T["extra"]>;

/** What a notice of the recorded operation found on opening a repository says. */
export interface PendingNotice<Card> {
  title: string;
  type: MessageType;
  text: string;
  /** The card the dialog opens with, or null. */
  card: Card | null;
}

/** What differs between a merge and a rebase in the shared flow. */
export interface OperationAdapter<T extends OperationTypes> {
  kind: OperationKind;
  problemKey: (root: string) => string;
  /**
   * The user's own choices beside the two branches (the strategy, the mode) as the dialog starts
   * choosing with them; the preview depends on them too.
   */
  freshChoice: (input: T["input"]) => Partial<T["extra"]>;
  /** What depends on the preview and goes with it. */
  clearedWithPreview: Partial<T["extra"]>;
  /** The branch the dialog opens on. */
  startBranch: (repository: RepositoryStatus | null, branches: readonly GitBranch[]) => string;
  /** The record's branches (and whatever else of it) become the dialog's. */
  adopt: (operation: T["record"]) => FlowChange<T>;
  pendingNotice: (operation: T["record"]) => PendingNotice<T["card"]>;
  /** Whether two names make a pair worth previewing. */
  previewable: (source: string, target: string) => boolean;
  /** Asks for the preview of the chosen pair: the patch to apply with its answer. */
  loadPreview: (client: T["client"], root: string, state: FlowState<T>) => Promise<{ preview: T["preview"] } & Partial<T["extra"]>>;
  /** The pair a preview answers for. */
  previewNames: (preview: T["preview"]) => [source: string, target: string];
  /** Reads the repository again after a cleanup. */
  reload: (input: T["input"], root: string) => Promise<unknown>;
  /** The card a refused cleanup leaves. */
  cleanupCard: (operation: T["record"], message: string) => T["card"];
}

/** The operation's name in the notification history. */
export const operationWord = (kind: OperationKind) => (kind === "merge" ? "Merge" : "Rebase");

export interface OperationFlowCore<T extends OperationTypes> {
  /** The state, with a preview kept only for the names now chosen. */
  state: FlowState<T>;
  /** The newest state and input, for actions that run across awaits. */
  current: MutableRefObject<FlowState<T>>;
  latest: MutableRefObject<T["input"]>;
  client: T["client"];
  patch: (change: FlowChange<T>) => void;
  /** Holds `operation` and reads its temporary worktree's status when it has a usable one. */
  takeOver: (operation: T["record"] | null) => Promise<RepositoryStatus | null>;
  refreshOperation: () => Promise<void>;
  /** Where the flow's conflicted files live: the temporary worktree, else the repository. */
  conflictRepoPath: string | null;
  /** Whether an operation is held or the repository is in the middle of one. */
  resolving: () => boolean;
  open: () => void;
  openWithBranches: (source: string, target: string) => void;
  close: () => void;
  /** A press on the dialog's backdrop: closes it, unless it opened on its own and this is the first press since. */
  pressBackdrop: () => void;
  setSourceBranch: (name: string) => void;
  setTargetBranch: (name: string) => void;
  /** Drops the held operation and closes the dialog once an action ended it. */
  finish: () => void;
  /**
   * Runs one action: marks it running, shows its progress (the action dismisses it once Git
   * answered), hands a failure to `fail`, and clears the mark at the end.
   */
  run: (
    action: T["action"],
    progress: [title: string, text: string] | null,
    work: (dismiss: () => void) => Promise<void>,
    fail: (error: unknown) => Promise<void>,
  ) => Promise<void>;
  cleanup: () => Promise<void>;
}

/** Runs the flow of one kind of operation with `client`, the window's own or one the input gives. */
export function useOperationFlow<T extends OperationTypes>(adapter: OperationAdapter<T>, input: T["input"], client: T["client"]): OperationFlowCore<T> {
  type State = FlowState<T>;
  type Change = FlowChange<T>;
  type Op = T["record"];
  const word = operationWord(adapter.kind);
  const [state, setState] = useState<State>(() => ({ ...baseState<T>(), ...adapter.clearedWithPreview, ...adapter.freshChoice(input) }) as State);
  const current = useRef(state);
  const latest = useRef(input);
  latest.current = input;
  const previewRequest = useRef(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const patch = useCallback((change: Change) => {
    current.current = { ...current.current, ...change };
    if (mounted.current) setState(current.current);
  }, []);
  /** A change of the shared fields only. */
  const set = useCallback((change: Partial<FlowBaseState<T>>) => patch(change as Change), [patch]);

  const clearPreview = useCallback(() => {
    previewRequest.current += 1;
    set({ preview: null, previewError: null, previewLoading: false });
    patch(adapter.clearedWithPreview);
  }, [adapter, patch, set]);

  const takeOver = useCallback(
    async (operation: Op | null): Promise<RepositoryStatus | null> => {
      set({ operation });
      // A worktree Git is still rewriting is read once it has ended.
      if (!operation || !operation.temporaryWorktreePath || operation.status === "failed" || waitsForGit(operation)) {
        set({ operationRepository: null });
        return null;
      }
      const status = await client.inspect(operation.temporaryWorktreePath).catch(() => null);
      if (current.current.operation?.operationId === operation.operationId) set({ operationRepository: status });
      return status;
    },
    [client, set],
  );

  const refreshOperation = useCallback(async () => {
    const root = latest.current.repository?.root;
    if (!root) return;
    try {
      const answered = await client.pending(root);
      if (latest.current.repository?.root !== root) return;
      const operation = completedOnCheck(answered) ? null : answered;
      if (answered && !operation) announceSetAside(latest.current.showMessage, word, answered.failureDetail ?? "");
      await takeOver(operation);
      if (operation) patch(adapter.adopt(operation));
    } catch {
      // The dialog keeps what it showed; the next action reports what went wrong.
    }
  }, [adapter, client, patch, takeOver, word]);

  // What the flow holds belongs to one repository: another one starts without it, so that no
  // action of the dialog is sent with the first repository's operation.
  const root = input.repository?.root ?? null;
  const shownRoot = useRef<string | null>(root);
  useEffect(() => {
    if (root === shownRoot.current) return;
    shownRoot.current = root;
    clearPreview();
    set({ operation: null, operationRepository: null, error: null, isOpen: false, sourceBranch: "", targetBranch: "" });
  }, [root, clearPreview, patch, set]);

  // One pending check per distinct repository root: a recorded operation opens the dialog on it.
  const checkedRoot = useRef<string | null>(null);
  useEffect(() => {
    if (!root || root === checkedRoot.current) return;
    checkedRoot.current = root;
    client.pending(root).then(
      async (operation) => {
        if (!operation || !mounted.current || latest.current.repository?.root !== root) return;
        // Found finished and completed at the check: only where the user's files went is left to say.
        if (completedOnCheck(operation)) {
          announceSetAside(latest.current.showMessage, word, operation.failureDetail ?? "");
          return;
        }
        await takeOver(operation);
        patch(adapter.adopt(operation));
        const notice = adapter.pendingNotice(operation);
        set({ error: notice.card, isOpen: true, openedOnItsOwn: !current.current.isOpen });
        latest.current.showMessage(notice.title, notice.type, notice.text, undefined, {
          record: true,
          operation: word,
          action: { kind: `resolve-${adapter.kind}`, label: "Continuar resolución" },
          active: true,
          problemKey: adapter.problemKey(root),
        });
      },
      () => undefined,
    );
  }, [root, adapter, word, client, takeOver, patch, set]);

  // While a Git still works on the operation, the check is made again until it has ended.
  const waiting = waitsForGit(state.operation);
  useEffect(() => {
    if (!waiting) return;
    const timer = setTimeout(() => void refreshOperation(), WAITING_RECHECK_MS);
    return () => clearTimeout(timer);
  }, [waiting, state.operation, refreshOperation]);

  // The preview follows the dialog, both names, what the repository is doing and the adapter's
  // own choices; an answer that a newer request overtook, or that names other branches, is dropped.
  const { isOpen, sourceBranch, targetBranch } = state;
  const operationId = state.operation?.operationId ?? null;
  const mergeInProgress = input.repository?.mergeInProgress ?? false;
  const rebaseInProgress = input.repository?.rebaseInProgress ?? false;
  const choiceKeys = Object.keys(adapter.freshChoice(input)) as (keyof State)[];
  const previewKey = JSON.stringify(choiceKeys.map((key) => state[key]));
  useEffect(() => {
    clearPreview();
    const request = previewRequest.current;
    if (!isOpen || !root || !adapter.previewable(sourceBranch, targetBranch) || operationId !== null || mergeInProgress || rebaseInProgress) return;
    set({ previewLoading: true });
    adapter
      .loadPreview(client, root, current.current)
      .then(
        (answer) => {
          if (request !== previewRequest.current) return;
          const [source, target] = adapter.previewNames(answer.preview);
          if (source !== current.current.sourceBranch || target !== current.current.targetBranch) return;
          patch(answer as Change);
        },
        (error: unknown) => {
          if (request === previewRequest.current) set({ previewError: backendError(error) });
        },
      )
      .finally(() => {
        if (request === previewRequest.current) set({ previewLoading: false });
      });
  }, [isOpen, root, sourceBranch, targetBranch, operationId, mergeInProgress, rebaseInProgress, previewKey, adapter, client, clearPreview, patch, set]);

  const resolving = useCallback(() => {
    const repository = latest.current.repository;
    const inProgress = adapter.kind === "merge" ? repository?.mergeInProgress : repository?.rebaseInProgress;
    return current.current.operation !== null || inProgress === true;
  }, [adapter]);

  // Until the user picks another branch, a dialog opened on the workspace's branch follows it: a
  // checkout read just after the opening (the status and the branch list arrive apart) would
  // otherwise leave the dialog on the branch that was checked out before.
  const followsWorkspace = useRef(false);
  const workspaceBranch = adapter.startBranch(input.repository, input.branches);
  useEffect(() => {
    const now = current.current;
    if (!now.isOpen || !followsWorkspace.current || now.action !== null || now.operation !== null) return;
    if (workspaceBranch === "" || workspaceBranch === now.sourceBranch) return;
    set({ sourceBranch: workspaceBranch, ...(now.targetBranch === workspaceBranch ? { targetBranch: "" } : {}) });
  }, [workspaceBranch, set]);

  const open = useCallback(() => {
    if (resolving()) {
      // Reopened after a refusal, the step may be tried again.
      set({ isOpen: true, openedOnItsOwn: false, error: null });
      void refreshOperation();
      return;
    }
    const { branches, repository } = latest.current;
    clearPreview();
    patch(adapter.freshChoice(latest.current));
    set({ sourceBranch: adapter.startBranch(repository, branches), targetBranch: "", error: null, isOpen: true, openedOnItsOwn: false });
    followsWorkspace.current = true;
  }, [adapter, clearPreview, patch, set, refreshOperation, resolving]);

  const openWithBranches = useCallback(
    (source: string, target: string) => {
      if (resolving()) {
        open();
        return;
      }
      clearPreview();
      patch(adapter.freshChoice(latest.current));
      followsWorkspace.current = false;
      set({ sourceBranch: source, targetBranch: target, error: null, isOpen: true, openedOnItsOwn: false });
    },
    [adapter, clearPreview, open, patch, resolving, set],
  );

  const close = useCallback(() => {
    if (current.current.action === null) set({ isOpen: false, openedOnItsOwn: false });
  }, [set]);

  const pressBackdrop = useCallback(() => {
    if (current.current.openedOnItsOwn) set({ openedOnItsOwn: false });
    else close();
  }, [close, set]);

  const setSourceBranch = useCallback(
    (name: string) => {
      followsWorkspace.current = false;
      set({ sourceBranch: name, error: null });
    },
    [set],
  );
  const setTargetBranch = useCallback((name: string) => set({ targetBranch: name, error: null }), [set]);

  const finish = useCallback(() => set({ operation: null, operationRepository: null, isOpen: false, openedOnItsOwn: false }), [set]);

  const run = useCallback(
    async (action: T["action"], progress: [string, string] | null, work: (dismiss: () => void) => Promise<void>, fail: (error: unknown) => Promise<void>) => {
      set({ action });
      const shown = progress ? latest.current.showProgress(progress[0], progress[1]) : null;
      const dismiss = () => shown?.dismiss();
      try {
        await work(dismiss);
      } catch (error) {
        dismiss();
        await fail(error);
      } finally {
        set({ action: null });
      }
    },
    [set],
  );

  const cleanup = useCallback(async () => {
    const repository = latest.current.repository;
    const { operation, action } = current.current;
    if (!repository || !operation || operation.status !== "failed" || action !== null) return;
    const rootPath = repository.root;
    await run(
      "abort" as T["action"],
      null,
      async () => {
        const kept = await client.cleanup(rootPath, operation.operationId);
        finish();
        await adapter.reload(latest.current, rootPath).catch(() => undefined);
        const cleaned = `Se eliminó el estado inválido del ${adapter.kind} aislado.`;
        latest.current.showMessage(
          "Operación limpiada",
          kept ? "warning" : "success",
          kept ? `${cleaned} ${kept}` : cleaned,
          undefined,
          kept ? { operation: word, advice: true } : { operation: word },
        );
      },
      async (error) => {
        set({ error: adapter.cleanupCard(operation, errorMessage(error)) });
        // A refusal by a lock file is also a notice, which may offer to remove the lock.
        if (errorKind(error) === "locked")
          latest.current.showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error, { operation: word, repositoryPath: rootPath }));
      },
    );
  }, [adapter, word, client, finish, run, set]);

  // The stored preview counts only for the names now chosen.
  const shown = useMemo(() => {
    const names = state.preview ? adapter.previewNames(state.preview) : null;
    const preview = names && names[0] === state.sourceBranch && names[1] === state.targetBranch ? state.preview : null;
    return preview === state.preview ? state : { ...state, preview };
  }, [adapter, state]);
  const conflictRepoPath = state.operation?.temporaryWorktreePath ?? root;

  return {
    state: shown,
    current,
    latest,
    client,
    patch,
    takeOver,
    refreshOperation,
    conflictRepoPath,
    resolving,
    open,
    openWithBranches,
    close,
    pressBackdrop,
    setSourceBranch,
    setTargetBranch,
    finish,
    run,
    cleanup,
  };
}

function baseState<T extends OperationTypes>(): FlowBaseState<T> {
  return {
    isOpen: false,
    openedOnItsOwn: false,
    preview: null,
    previewLoading: false,
    previewError: null,
    error: null,
    sourceBranch: "",
    targetBranch: "",
    operation: null,
    operationRepository: null,
    action: null,
  };
}
