// What the user reads of a failure. The backend says every failure of Git's of a known kind
// in a Spanish sentence, with what Git wrote as its detail (one table, by kind, for every
// command); this table turns only what reaches the page in other words than ours, the
// desktop's own English without a kind, into a short sentence. Screens show the sentence and
// keep the original text as the detail; a failure no row recognises is shown as it came.

import { errorDetail, errorMessage } from "./errors";

/** The kinds of failure the table recognises. */
export type FailureKind = "no-application";

export interface RecognisedFailure {
  kind: FailureKind;
  /** What the user reads. */
  sentence: string;
  /** The original text, kept whole for "Ver detalles". */
  detail: string;
}

interface FailurePattern {
  kind: FailureKind;
  /** The words the text must hold. */
  pattern: RegExp;
  sentence: string;
}

const PATTERNS: readonly FailurePattern[] = [
  {
    // The desktop's opener answers in its own words, without a kind of ours.
    kind: "no-application",
    pattern: /no application is registered as handling this file|failed to find default application for content type/i,
    sentence: "No hay ninguna aplicación instalada para abrir este tipo de archivo.",
  },
];

/** The kind and sentence of a failure (a rejection or its text), or null when no row knows it. */
export function recogniseFailure(failure: unknown): RecognisedFailure | null {
  const text = typeof failure === "string" ? failure : errorMessage(failure);
  for (const { kind, pattern, sentence } of PATTERNS) {
    if (pattern.test(text)) return { kind, sentence, detail: text };
  }
  return null;
}

/**
 * What to show for a failure: its sentence, with what Git (or a hook) wrote as the detail when
 * the backend's sentence explains it, or the original text of a failure the table words.
 */
export function presentFailure(failure: unknown): { text: string; detail?: string } {
  const known = recogniseFailure(failure);
  if (known) return { text: known.sentence, detail: known.detail };
  const detail = errorDetail(failure);
  const text = typeof failure === "string" ? failure : errorMessage(failure);
  return detail === undefined ? { text } : { text, detail };
}

/** The text "Ver detalles" shows: what Git wrote under the backend's own sentence, else the failure's text. */
export function failureDetails(failure: unknown): string {
  return errorDetail(failure) ?? (typeof failure === "string" ? failure : errorMessage(failure));
}
