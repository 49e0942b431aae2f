// The one module that talks to the desktop shell's page bridge.
//
// The shell injects `window.__TARNWICK__` before any page script runs. Its
// presence tells the page that it runs inside the desktop application; in a
// plain browser it is absent and every call below fails with a Spanish text.

import { BackendError, backendError, failureIn } from "./backend/errors";

export type JsonArgs = Record<string, unknown>;

export type EventHandler = (payload: unknown) => void;

/** What the shell injects into every page of the application. */
export interface ShellBridge {
  /** Fulfils with the command's JSON value (null for none); rejects with {message, kind}. */
  invoke(cmd: string, args?: JsonArgs): Promise<unknown>;
  /** Resolves with the listener id to hand back to `unlisten`. */
  listen(event: string, handler: EventHandler): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  /** "main" or "startup". */
  readonly windowLabel: string;
}

declare global {
  interface Window {
    __TARNWICK__?: ShellBridge;
  }
}

export const OUTSIDE_SHELL_MESSAGE =
  "Tarnwick no se está ejecutando dentro de la aplicación de escritorio.";

function shellBridge(): ShellBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__TARNWICK__;
}

export function isDesktopShell(): boolean {
  return shellBridge() !== undefined;
}

/** The label of the window this page runs in, or null outside the shell. */
export function windowLabel(): string | null {
  return shellBridge()?.windowLabel ?? null;
}

// Runs one bridge call so that a synchronous throw inside the bridge also
// reaches the caller as a rejection, and every rejection as a BackendError
// carrying the failure's kind.
function callBridge<T>(call: (bridge: ShellBridge) => Promise<T>): Promise<T> {
  const bridge = shellBridge();
  if (!bridge) {
    return Promise.reject(backendError(OUTSIDE_SHELL_MESSAGE));
  }
  try {
    return call(bridge).catch((reason: unknown) => Promise.reject(backendError(reason)));
  } catch (error) {
    return Promise.reject(backendError(error));
  }
}

/**
 * Calls a backend command or a shell facility by name with one object of
 * camelCase arguments (an empty object when there are none).
 */
export function invoke<T = unknown>(cmd: string, args: JsonArgs = {}): Promise<T> {
  const repositoryPath = typeof args.repoPath === "string" ? args.repoPath : undefined;
  return callBridge((bridge) => bridge.invoke(cmd, args) as Promise<T>).catch((failure: unknown) =>
    Promise.reject(failure instanceof BackendError ? failureIn(failure, repositoryPath) : failure),
  );
}

export function listen(event: string, handler: EventHandler): Promise<number> {
  return callBridge((bridge) => bridge.listen(event, handler));
}

export function unlisten(event: string, id: number): Promise<void> {
  return callBridge((bridge) => bridge.unlisten(event, id));
}

// Shell facilities reached through the same bridge.

export interface OpenDialogOptions {
  directory?: boolean;
  multiple?: boolean;
  title?: string;
}

export type MessageKind = "info" | "warning" | "error";

export interface MessageDialogOptions {
  message: string;
  title?: string;
  kind?: MessageKind;
}

export interface ConfirmDialogOptions {
  message: string;
  title?: string;
}

/** The chosen path (a list of paths with `multiple`), or null when cancelled. */
export function openDialog(
  options: OpenDialogOptions & { multiple: true },
): Promise<string[] | null>;
export function openDialog(options?: OpenDialogOptions): Promise<string | null>;
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { ...options });
}

export function messageDialog(options: MessageDialogOptions): Promise<void> {
  return invoke<unknown>("plugin:dialog|message", { ...options }).then(() => undefined);
}

export function confirmDialog(options: ConfirmDialogOptions): Promise<boolean> {
  return invoke<boolean>("plugin:dialog|message", { ...options, buttons: "okCancel" });
}

export function openUrl(url: string): Promise<void> {
  return invoke<unknown>("plugin:opener|open_url", { url }).then(() => undefined);
}

export function restartApp(): Promise<void> {
  return invoke<unknown>("plugin:process|restart", {}).then(() => undefined);
}

export function resolveDesktopDirectory(): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", { directory: "desktop" });
}
