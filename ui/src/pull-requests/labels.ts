// How pull requests, check runs and comments read in the review screens.

import { failureOf } from "../shared/backend/errors";
import type { GitHubCheckRun, GitHubPullRequest, PullRequestComment, PullRequestState } from "../shared/backend/clients/github";

export type PullRequestMark = "merged" | "open" | "closed";

export function pullRequestMark(pullRequest: Pick<GitHubPullRequest, "mergedAt" | "state">): PullRequestMark {
  if (pullRequest.mergedAt) return "merged";
  return pullRequest.state === "open" ? "open" : "closed";
}

const STATE_LABELS: Record<PullRequestMark, string> = { merged: "Integrado", open: "Abierto", closed: "Cerrado" };

export function pullRequestStateLabel(pullRequest: Pick<GitHubPullRequest, "mergedAt" | "state">): string {
  return STATE_LABELS[pullRequestMark(pullRequest)];
}

const CONCLUSIONS: Readonly<Record<string, string>> = {
  success: "Correcto",
  failure: "Falló",
  cancelled: "Cancelado",
  skipped: "Omitido",
  neutral: "Neutral",
  timed_out: "Tiempo agotado",
  action_required: "Requiere acción",
};

export function checkRunLabel(run: Pick<GitHubCheckRun, "status" | "conclusion">): string {
  if (run.status !== "completed") return run.status === "in_progress" ? "En curso" : "En cola";
  if (run.conclusion === null || run.conclusion === "") return "Completado";
  return Object.hasOwn(CONCLUSIONS, run.conclusion) ? CONCLUSIONS[run.conclusion] : run.conclusion;
}

export type CheckIndicator = "success" | "failure" | "pending";

export function checkRunIndicator(run: Pick<GitHubCheckRun, "status" | "conclusion">): CheckIndicator {
  if (run.status !== "completed") return "pending";
  return run.conclusion === "success" ? "success" : "failure";
}

/** A short summary of check runs for their heading: how many passed, failed and are still running. */
export function checkSummary(runs: readonly Pick<GitHubCheckRun, "status" | "conclusion">[]): Record<CheckIndicator, number> {
  const summary: Record<CheckIndicator, number> = { success: 0, failure: 0, pending: 0 };
  for (const run of runs) summary[checkRunIndicator(run)] += 1;
  return summary;
}

/** "Revisión · path:line", "Revisión" or "Conversación". */
export function commentPlace(comment: Pick<PullRequestComment, "kind" | "path" | "line">): string {
  if (comment.kind !== "review") return "Conversación";
  if (comment.path === null || comment.path === "") return "Revisión";
  return `Revisión · ${comment.path}${comment.line !== null ? `:${comment.line}` : ""}`;
}

const timeOf = (text: string): number => {
  const time = Date.parse(text);
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
};

/** Both kinds of comments in one conversation, newest first; a date that does not read goes last. */
export function conversationOf(conversation: readonly PullRequestComment[], review: readonly PullRequestComment[]): PullRequestComment[] {
  return [...conversation, ...review].sort((a, b) => timeOf(b.createdAt) - timeOf(a.createdAt));
}

/** The local date and time of a timestamp text; a text that is no date is shown as it is. */
export function formatDate(text: string): string {
  const time = Date.parse(text);
  return Number.isNaN(time) ? text : new Date(time).toLocaleString();
}

export const EMPTY_LIST_TITLES: Record<PullRequestState, string> = {
  open: "No hay Pull Requests abiertos",
  closed: "No hay Pull Requests cerrados",
  all: "Este repositorio aún no tiene Pull Requests",
};

export const FILTERS: readonly { state: PullRequestState; label: string }[] = [
  { state: "open", label: "Abiertos" },
  { state: "closed", label: "Cerrados" },
  { state: "all", label: "Todos" },
];

/** A rejection as display text: a text as it is, an error's message, else the fallback. */
export function failureText(error: unknown, fallback: string): string {
  return failureOf(error, fallback).message;
}

export const DIALOG_FALLBACK = "No se pudo completar la solicitud.";
export const SECTION_FALLBACK = "No se pudieron cargar los Pull Requests.";
