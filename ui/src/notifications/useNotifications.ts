import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { ErrorKind } from "../shared/backend/errors";
import { cardDetails, type MessageOptions, type MessageType, type ProgressHandle, type ShowMessage, type ShowProgress, type ToastAction } from "../shared/notify";
import type { RepositoryStatus } from "../shared/repository";
import {
  addMessageEntry,
  readEntries,
  settledBy,
  shouldRecord,
  updateProblemEntries,
  writeEntries,
  type ActiveRepositoryContext,
  type NotificationEntry,
} from "./centre";
import { OPERATION_GROUP, ToastStore, type ToastHandle } from "./toastStore";

export interface Notifications {
  store: ToastStore;
  entries: readonly NotificationEntry[];
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  clearMessages: () => void;
  updateProblemNotifications: (status: RepositoryStatus, operation?: string) => void;
  markRead: (id: string) => void;
  markAllRead: () => void;
  dismissEntry: (id: string) => void;
  clearHistory: () => void;
}

/**
 * The action a failure's notice may offer once more is known about it (a lock file that can be
 * removed): asked after the notice shows, put on it when it comes (in place of the action it had,
 * such as opening the details a dialog already shows); none for nothing to offer.
 */
export type FailureFollowUp = (
  failure: { errorKind: ErrorKind; repositoryPath: string },
  showMessage: ShowMessage,
) => Promise<ToastAction | undefined>;

/**
 * The main window's reporting: one toast store, the centre's list read once
 * and written after every change, and the operations handed to every screen.
 * `activeRepository` fills in the context of recorded messages.
 */
export function useNotifications(activeRepository: ActiveRepositoryContext | null, followUp?: FailureFollowUp): Notifications {
  const store = useMemo(() => new ToastStore(), []);
  const [entries, setEntries] = useState<readonly NotificationEntry[]>(() => readEntries());
  const progress = useRef<ToastHandle | null>(null);
  const repository = useRef(activeRepository);
  repository.current = activeRepository;
  const followUpRef = useRef(followUp);
  followUpRef.current = followUp;
  const loaded = useRef(false);

  useEffect(() => {
    if (!loaded.current) {
      loaded.current = true;
      return;
    }
    writeEntries(entries);
  }, [entries]);

  const clearMessages = useCallback(() => {
    progress.current = null;
    store.clear();
  }, [store]);

  const showMessage: ShowMessage = useCallback(
    (title: string, type: MessageType = "info", message?: string, action?: ToastAction, options: MessageOptions = {}) => {
      if (title.trim() === "") {
        clearMessages();
        return;
      }
      if (shouldRecord(type, action !== undefined, options)) {
        const now = Date.now();
        setEntries((list) =>
          addMessageEntry(list, { title, type, message, toastActionLabel: action?.label, options }, repository.current, now),
        );
      } else if (type === "success" && options.operation !== undefined) {
        // A success kept out of the list still settles the failures of its operation there.
        const repositoryPath = options.repositoryPath ?? repository.current?.root;
        setEntries((list) => {
          const settled = settledBy({ type, operation: options.operation, repositoryPath }, list);
          return settled === list ? list : [...settled];
        });
      }
      const persistent = action !== undefined || options.advice === true;
      const whole = options.advice === true;
      const details = cardDetails(title, message, action, options.details);
      const shown = store.current();
      const handle = progress.current;
      let toastId: number;
      if (handle && shown?.id === handle.id && shown.type === "progress") {
        handle.update({ type, title, message: message ?? "", action, persistent, whole, details });
        progress.current = null;
        toastId = handle.id;
      } else if (shown?.type === "progress" && shown.groupKey === OPERATION_GROUP) {
        toastId = store.show({ type, title, message: message ?? "", action, persistent, whole, details, groupKey: OPERATION_GROUP }).id;
      } else {
        progress.current = null;
        toastId = store.show({ type, title, message, action, persistent, whole, details }).id;
      }
      const ask = followUpRef.current;
      const repositoryPath = options.repositoryPath ?? repository.current?.root;
      // What the follow-up offers is the next step, so it takes the place of the notice's own action.
      if (ask && options.errorKind !== undefined && repositoryPath && (type === "error" || type === "warning")) {
        ask({ errorKind: options.errorKind, repositoryPath }, showMessageRef.current).then(
          (offered) => {
            if (offered) store.update(toastId, { action: offered, persistent: true });
          },
          () => undefined,
        );
      }
    },
    [clearMessages, store],
  );

  const showMessageRef = useRef(showMessage);
  showMessageRef.current = showMessage;

  const showProgress: ShowProgress = useCallback(
    (title: string, message?: string): ProgressHandle => {
      clearMessages();
      const handle = store.show({ type: "progress", title, message, groupKey: OPERATION_GROUP });
      progress.current = handle;
      return {
        success: (done, text, options) => showMessage(done, "success", text, undefined, options),
        warning: (done, text, options) => showMessage(done, "warning", text, undefined, { ...options, advice: true }),
        error: (failed, text, options) => showMessage(failed, "error", text, undefined, options),
        dismiss: () => handle.dismiss(),
      };
    },
    [clearMessages, showMessage, store],
  );

  const updateProblemNotifications = useCallback((status: RepositoryStatus, operation = "Pull") => {
    const now = Date.now();
    setEntries((list) => updateProblemEntries(list, status, operation, now));
  }, []);

  const markRead = useCallback((id: string) => {
    setEntries((list) => list.map((entry) => (entry.id === id && entry.status === "unread" ? { ...entry, status: "read" } : entry)));
  }, []);

  const markAllRead = useCallback(() => {
    setEntries((list) => list.map((entry) => (entry.status === "unread" ? { ...entry, status: "read" } : entry)));
  }, []);

  const dismissEntry = useCallback((id: string) => {
    setEntries((list) => list.map((entry) => (entry.id === id ? { ...entry, status: "dismissed" } : entry)));
  }, []);

  const clearHistory = useCallback(() => {
    setEntries((list) => list.filter((entry) => entry.active));
  }, []);

  return {
    store,
    entries,
    showMessage,
    showProgress,
    clearMessages,
    updateProblemNotifications,
    markRead,
    markAllRead,
    dismissEntry,
    clearHistory,
  };
}
