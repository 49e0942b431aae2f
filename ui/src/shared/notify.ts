// The reporting operations every screen receives from the main window.

import { BackendError, errorDetail, errorKind, type ErrorKind } from "./backend/errors";
import { recogniseFailure } from "./backend/failures";

export type MessageType = "success" | "info" | "warning" | "error";

export const ACTION_KINDS = [
  "details",
  "resolve-conflicts",
  "resolve-merge",
  "resolve-rebase",
  "fetch",
  "pull",
  "push",
  "retry",
  "publish-branch",
  "open-remotes",
  "configure-git",
  "open-repository",
] as const;

export type NotificationActionKind = (typeof ACTION_KINDS)[number];

export interface ToastAction {
  label: string;
  ariaLabel?: string;
  run: () => unknown;
  /** The action opens the conflict editor: its card waits, unseen, while the editor is open. */
  opensConflictEditor?: boolean;
}

export interface MessageOptions {
  record?: boolean;
  message?: string;
  /**
   * The technical text (what Git, a hook or the desktop wrote): kept in the centre, and behind
   * "Ver detalles" on the card when the card shows it nowhere else and has no action of its own.
   */
  details?: string;
  repositoryPath?: string;
  repositoryName?: string;
  branch?: string;
  remote?: string;
  /** The operation the notice is about ("Fetch", "Pull", "Push", "Merge", "Rebase"); notices of one operation settle each other. */
  operation?: string;
  /** The kind of the failure a notice reports, as the backend named it; the centre offers its follow-up on it. */
  errorKind?: ErrorKind;
  command?: string;
  action?: { kind: NotificationActionKind; label: string };
  active?: boolean;
  problemKey?: string;
  /** The message tells the user what to do: its toast shows it whole and stays until dismissed. */
  advice?: boolean;
}

export type ShowMessage = (
  title: string,
  type?: MessageType,
  message?: string,
  action?: ToastAction,
  options?: MessageOptions,
) => void;

export interface ProgressHandle {
  success(title: string, message?: string, options?: MessageOptions): void;
  /** Done, with something the user must know (files kept aside): read whole, kept until closed. */
  warning(title: string, message?: string, options?: MessageOptions): void;
  error(title: string, message?: string, options?: MessageOptions): void;
  dismiss(): void;
}

export type ShowProgress = (title: string, message?: string) => ProgressHandle;

/** The text of a rejected backend call. */
export { errorMessage as errorText } from "./backend/errors";

/**
 * The options of a notice reporting `failure`: its kind when a command refused, the repository
 * the refused call named (the notice is filed there, not under the tab shown), and what Git (or
 * a hook) wrote when the failure's message is the backend's sentence explaining it, as the
 * notice's details, which its card keeps behind "Ver detalles" and the centre shows; then the
 * given options, which win.
 */
export function failureOptions(failure: unknown, options: MessageOptions = {}): MessageOptions {
  const repositoryPath = failure instanceof BackendError ? failure.repositoryPath : undefined;
  const details = errorDetail(failure);
  return {
    ...(repositoryPath !== undefined ? { repositoryPath } : {}),
    ...(details !== undefined ? { details } : {}),
    ...options,
    errorKind: errorKind(failure),
  };
}

/**
 * `failureOptions`, with the original text of a failure the shared table words as a sentence
 * (`presentFailure`) as the details too. The notice shows the sentence; Git's words are never
 * its visible message.
 */
export function failureWithDetails(failure: unknown, options: MessageOptions = {}): MessageOptions {
  const worded = errorDetail(failure) === undefined ? recogniseFailure(failure)?.detail : undefined;
  return failureOptions(failure, worded === undefined ? options : { details: worded, ...options });
}

/**
 * The technical text a notice keeps behind "Ver detalles": the notice's details, unless it
 * already shows them as its title or message, or has an action of its own that leads to them
 * (a dialog, an information notice).
 */
export function cardDetails(title: string, message: string | undefined, action: ToastAction | undefined, details: string | undefined): string | undefined {
  if (action !== undefined || details === undefined) return undefined;
  const text = details.trim();
  if (text === "" || text === title.trim() || text === message?.trim()) return undefined;
  return details;
}
