// The reporting operations every screen receives from the main window.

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
}

export interface MessageOptions {
  record?: boolean;
  message?: string;
  details?: string;
  repositoryPath?: string;
  repositoryName?: string;
  branch?: string;
  remote?: string;
  operation?: string;
  command?: string;
  action?: { kind: NotificationActionKind; label: string };
  active?: boolean;
  problemKey?: string;
}

export type ShowMessage = (
  title: string,
  type?: MessageType,
  message?: string,
  action?: ToastAction,
  options?: MessageOptions,
) => void;

export interface ProgressHandle {
  success(title: string, message?: string): void;
  error(title: string, message?: string): void;
  dismiss(): void;
}

export type ShowProgress = (title: string, message?: string) => ProgressHandle;

/** The text of a rejected backend call. */
export { errorMessage as errorText } from "./backend/errors";
