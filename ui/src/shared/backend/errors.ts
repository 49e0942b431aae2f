// Turning command failures into text, and recognising well-known conditions
// by the words Git, the providers and our own backend put in their messages.
// Every pattern is case-insensitive and searched anywhere in the text; "."
// stops at a line break, so both sides of a ".*" must stand on one line.

import { ERROR_KIND_NAMES, type ErrorKind } from "./errorKinds.generated";

export type { ErrorKind };

const ERROR_KINDS: ReadonlySet<string> = new Set<ErrorKind>(ERROR_KIND_NAMES);

/** What else a refusal may tell: a provider's HTTP status, the operation in progress that refused it. */
export interface FailureFacts {
  httpStatus?: number;
  pendingOperation?: string;
  /** The repository the refused call named (its `repoPath`). */
  repositoryPath?: string;
  /** What Git or a hook wrote, when the message is the backend's sentence explaining it. */
  detail?: string;
}

/**
 * A refused command: the message the user reads, the failure's kind, which screens decide on,
 * and whether Git ran and failed (its message is then Git's own text, not a sentence of ours).
 */
export class BackendError extends Error {
  readonly kind: ErrorKind;
  readonly fromGit: boolean;
  /** The provider's HTTP status, when a provider answered with a failure. */
  readonly httpStatus?: number;
  /** With "operation-in-progress": "merge", "rebase", "cherry-pick" or "revert". */
  readonly pendingOperation?: string;
  /** The repository the refused call named: its notice is filed there, whatever tab is shown. */
  readonly repositoryPath?: string;
  /** What Git or a hook wrote, when the message is the backend's sentence explaining it ("Ver detalles"). */
  readonly detail?: string;

  constructor(message: string, kind: ErrorKind = "other", fromGit = false, facts: FailureFacts = {}) {
    super(message);
    this.name = "BackendError";
    this.kind = kind;
    this.fromGit = fromGit;
    if (facts.httpStatus !== undefined) this.httpStatus = facts.httpStatus;
    if (facts.pendingOperation !== undefined) this.pendingOperation = facts.pendingOperation;
    if (facts.repositoryPath !== undefined) this.repositoryPath = facts.repositoryPath;
    if (facts.detail !== undefined) this.detail = facts.detail;
  }
}

export function isErrorKind(value: unknown): value is ErrorKind {
  return typeof value === "string" && ERROR_KINDS.has(value);
}

/**
 * The typed error of a rejection: the shell rejects with {message, kind, fromGit}; a text, an
 * exception or anything else becomes a failure of kind "other" with its text as the message.
 */
export function backendError(reason: unknown): BackendError {
  if (reason instanceof BackendError) return reason;
  if (reason instanceof Error) return new BackendError(reason.message);
  if (reason !== null && typeof reason === "object") {
    const { message, kind, fromGit, httpStatus, pendingOperation, detail } = reason as Record<string, unknown>;
    if (typeof message === "string")
      return new BackendError(message, isErrorKind(kind) ? kind : "other", fromGit === true, {
        httpStatus: typeof httpStatus === "number" ? httpStatus : undefined,
        pendingOperation: typeof pendingOperation === "string" ? pendingOperation : undefined,
        detail: typeof detail === "string" && detail !== "" ? detail : undefined,
      });
  }
  return new BackendError(String(reason));
}

/** The failure of a call that named `repositoryPath`: the same failure, carrying that repository. */
export function failureIn(failure: BackendError, repositoryPath: string | undefined): BackendError {
  if (repositoryPath === undefined || failure.repositoryPath !== undefined) return failure;
  return new BackendError(failure.message, failure.kind, failure.fromGit, { ...failure, repositoryPath });
}

/**
 * A rejection kept whole for a screen that shows it later: its kind and facts with its text, or
 * `fallback` as the text of anything that is neither a text nor an error nor a refusal.
 */
export function failureOf(reason: unknown, fallback: string): BackendError {
  const told = reason !== null && typeof reason === "object" && typeof (reason as { message?: unknown }).message === "string";
  if (typeof reason !== "string" && !told) return new BackendError(fallback);
  const failure = backendError(reason);
  return failure.message !== "" ? failure : new BackendError(fallback, failure.kind, failure.fromGit, failure);
}

/** What Git or a hook wrote, when the failure's message is the backend's sentence explaining it. */
export function errorDetail(error: unknown): string | undefined {
  return error instanceof BackendError ? error.detail : undefined;
}

/** Whether Git ran and failed: the message is then Git's own text. */
export function failedInGit(error: unknown): boolean {
  return error instanceof BackendError && error.fromGit;
}

/** The kind of a rejection; "other" for anything that did not come from a command. */
export function errorKind(error: unknown): ErrorKind {
  return error instanceof BackendError ? error.kind : "other";
}

/** The text of a rejection: an exception's message, else the value as text. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) {
    return error.message;
  }
  return String(error);
}

type TextTest = (text: string) => boolean;

function textTest(pattern: RegExp): TextTest {
  return (text) => pattern.test(text);
}

export const isPushUpToDate = textTest(
  /everything\s+up[- ]to[- ]date|up[- ]to[- ]date|no\s+changes|todo\s+est[aá]\s+publicado/i,
);

export const isRemoteRejection = textTest(
  /\[remote rejected\]|pre-receive hook declined|update hook declined|hook declined|protected branch|branch protection|repository rule|remote:.*(?:hook|protected|rule|permission|denied)/i,
);

/** Whether a provider call failed for lack of a connection, as the backend's kind says. */
export function isProviderOffline(failure: unknown): boolean {
  return errorKind(failure) === "offline";
}

const PUSH_REJECTION_FALLBACK = "Git rechazó la operación de Push.";
const TELLING_PUSH_LINE = /remote rejected|rejected|hook|protected|error:|fatal:/i;
const REJECTION_LINE_LIMIT = 240;

/** The most telling line of a failed push's text. */
export function pushRejectionLine(text: string): string {
  const lines = text
    .split(/\r?\n/)
    .map((line) => line.replace(/^remote:[ \t]*/i, "").trim())
    .filter((line) => line !== "" && !/^hint:/i.test(line));
  const chosen = lines.find((line) => TELLING_PUSH_LINE.test(line)) ?? lines[0];
  if (chosen === undefined) {
    return PUSH_REJECTION_FALLBACK;
  }
  return Array.from(chosen).slice(0, REJECTION_LINE_LIMIT).join("");
}

export type ProviderName = "GitHub" | "GitLab" | "Bitbucket";

/** How a failed provider call is shown: the offline notice with its retry, or the raw text as an alert. */
export type ProviderFailureNotice =
  | { kind: "offline"; title: string; text: string; retryLabel: "Reintentar"; retryingLabel: "Comprobando…" }
  | { kind: "alert"; text: string };

/** The notice for a provider call that failed in the pull-request screens or a connection panel. */
export function providerFailureNotice(provider: ProviderName, failure: unknown): ProviderFailureNotice {
  const text = errorMessage(failure);
  if (isProviderOffline(failure)) {
    return { kind: "offline", title: `Sin conexión con ${provider}`, text, retryLabel: "Reintentar", retryingLabel: "Comprobando…" };
  }
  return { kind: "alert", text };
}
