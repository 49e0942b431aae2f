// The one table that turns the failures Git and the desktop leave as their own
// English text into a short Spanish sentence. The failure's kind, given by the
// backend, chooses the row; words are read only where no kind tells the cases
// apart (which of Git's refusals it was, or the item the sentence names).
// Screens show the sentence and keep the original text as the detail; a failure
// no row recognises is shown as it came. A refusal by a lock file (kind "locked")
// already comes as the backend's sentence naming the file.

import { errorDetail, errorKind, errorMessage, failedInGit, type ErrorKind } from "./errors";

/** The kinds of failure the table recognises. */
export type FailureKind =
  | "diverged"
  | "branch-not-merged"
  | "repository-missing"
  | "no-application"
  | "offline"
  | "authentication";

export interface RecognisedFailure {
  kind: FailureKind;
  /** What the user reads. */
  sentence: string;
  /** The original text, kept whole for "Ver detalles". */
  detail: string;
}

interface FailurePattern {
  kind: FailureKind;
  /** The backend's kind the failure must carry; any kind when left out. */
  when?: ErrorKind;
  /**
   * Only a failure of Git's own: a sentence of ours of the same kind (an expired sign-in is
   * "authentication" too) already says what happened and is shown as it came.
   */
  gitOnly?: true;
  /** The words the text must hold; any text when left out. */
  pattern?: RegExp;
  /** The sentence, from the pattern's match (group 1 or 2 is the named item, when the pattern has one). */
  sentence: (match: readonly (string | undefined)[]) => string;
}

const PATTERNS: readonly FailurePattern[] = [
  {
    // A pull that cannot fast-forward: the backend names it.
    kind: "diverged",
    when: "diverged",
    sentence: () => "La rama local y la remota tienen commits propios: intégralos con «Merge» o «Rebase» de la barra de comandos.",
  },
  {
    // The backend names the refusal; Git's words name the branch.
    kind: "branch-not-merged",
    when: "branch-not-merged",
    pattern: /the branch '([^'\n]+)' is not fully merged/i,
    sentence: (match) => `La rama «${match[1]}» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.`,
  },
  {
    // The kind says the repository is unavailable; Git's words name which one.
    kind: "repository-missing",
    when: "repository-unavailable",
    pattern: /repository '([^'\n]+?)\/?' (?:does not exist|not found)|'([^'\n]+)' does not appear to be a git repository/i,
    sentence: (match) => `No hay ningún repositorio en «${match[1] ?? match[2]}», o no tienes acceso a él.`,
  },
  {
    // The desktop's opener answers in its own words, without a kind of ours.
    kind: "no-application",
    pattern: /no application is registered as handling this file|failed to find default application for content type/i,
    sentence: () => "No hay ninguna aplicación instalada para abrir este tipo de archivo.",
  },
  {
    kind: "offline",
    when: "offline",
    gitOnly: true,
    sentence: () => "No se pudo conectar con el remoto. Comprueba tu conexión y vuelve a intentarlo.",
  },
  {
    kind: "authentication",
    when: "authentication",
    gitOnly: true,
    sentence: () => "Git rechazó las credenciales configuradas en el sistema.",
  },
];

/** The kind and sentence of a failure (a rejection or its text), or null when no row knows it. */
export function recogniseFailure(failure: unknown): RecognisedFailure | null {
  const text = typeof failure === "string" ? failure : errorMessage(failure);
  const carried = errorKind(failure);
  const fromGit = failedInGit(failure);
  for (const { kind, when, gitOnly, pattern, sentence } of PATTERNS) {
    if (when !== undefined && when !== carried) continue;
    if (gitOnly && !fromGit) continue;
    const match = pattern ? text.match(pattern) : [text];
    if (match) return { kind, sentence: sentence(match), detail: text };
  }
  return null;
}

/** What to show for a failure: the sentence and the original text as its detail, or the text alone. */
export function presentFailure(failure: unknown): { text: string; detail?: string } {
  const known = recogniseFailure(failure);
  return known ? { text: known.sentence, detail: known.detail } : { text: typeof failure === "string" ? failure : errorMessage(failure) };
}

/** The text "Ver detalles" shows: what Git wrote under the backend's own sentence, else the failure's text. */
export function failureDetails(failure: unknown): string {
  return errorDetail(failure) ?? (typeof failure === "string" ? failure : errorMessage(failure));
}
