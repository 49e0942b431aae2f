// Turning command failures into text, and recognising well-known conditions
// by the words Git, the providers and our own backend put in their messages.
// Every pattern is case-insensitive and searched anywhere in the text; "."
// stops at a line break, so both sides of a ".*" must stand on one line.

import { ERROR_KIND_NAMES, type ErrorKind } from "./errorKinds.generated";

export type { ErrorKind };

const ERROR_KINDS: ReadonlySet<string> = new Set<ErrorKind>(ERROR_KIND_NAMES);

/**
 * A refused command: the message the user reads, the failure's kind, which screens decide on,
 * and whether Git ran and failed (its message is then Git's own text, not a sentence of ours).
 */
export class BackendError extends Error {
  readonly kind: ErrorKind;
  readonly fromGit: boolean;

  constructor(message: string, kind: ErrorKind = "other", fromGit = false) {
    super(message);
    this.name = "BackendError";
    this.kind = kind;
    this.fromGit = fromGit;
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
    const { message, kind, fromGit } = reason as { message?: unknown; kind?: unknown; fromGit?: unknown };
    if (typeof message === "string") return new BackendError(message, isErrorKind(kind) ? kind : "other", fromGit === true);
  }
  return new BackendError(String(reason));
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

export const isPullUpToDate = textTest(
  /already\s+(?:up[- ]to[- ]date|up to date)|up[- ]to[- ]date|no\s+changes|no\s+hay\s+cambios|ya\s+est[aá]\s+al\s+d[ií]a/i,
);

export const isFastForwardOutput = textTest(/fast[- ]forward|updating\s+[0-9a-f]+\.\.[0-9a-f]+/i);

export const isPushUpToDate = textTest(
  /everything\s+up[- ]to[- ]date|up[- ]to[- ]date|no\s+changes|todo\s+est[aá]\s+publicado/i,
);

export const isRemoteRejection = textTest(
  /\[remote rejected\]|pre-receive hook declined|update hook declined|hook declined|protected branch|branch protection|repository rule|remote:.*(?:hook|protected|rule|permission|denied)/i,
);

const NOT_AN_OUTAGE =
  /\b(?:401|403|429)\b|credencial|permission|autorizaci[oó]n|expir[oó]|token.*expir|cancelad/i;

const OUTAGE =
  /no se pudo conectar|sin conexi[oó]n|conexi[oó]n.*(?:fall|interrump|rechaz)|network|failed to fetch|fetch failed|error sending request|could not resolve|could not connect|timed?\s*out|timeout|econn|enotfound|dns|unreachable|offline/i;

/**
 * Whether a provider call failed for lack of a connection. Authorisation,
 * permission, rate-limit, expiry and cancellation problems never count.
 */
export function isProviderOffline(text: string | null | undefined): boolean {
  if (!text) {
    return false;
  }
  if (NOT_AN_OUTAGE.test(text)) {
    return false;
  }
  return OUTAGE.test(text);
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
export function providerFailureNotice(provider: ProviderName, text: string): ProviderFailureNotice {
  if (isProviderOffline(text)) {
    return { kind: "offline", title: `Sin conexión con ${provider}`, text, retryLabel: "Reintentar", retryingLabel: "Comprobando…" };
  }
  return { kind: "alert", text };
}
