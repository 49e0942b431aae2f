// The one table that recognises the failures Git and the desktop leave as
// their own English text, and the Spanish sentence each kind is shown as.
// Screens show the sentence and keep the original text as the detail; a text
// no pattern recognises is shown as it came.

/** The kinds of failure the table recognises. */
export type FailureKind = "diverged" | "branch-not-merged" | "repository-missing" | "no-application";

export interface RecognisedFailure {
  kind: FailureKind;
  /** What the user reads. */
  sentence: string;
  /** The original text, kept whole for "Ver detalles". */
  detail: string;
}

interface FailurePattern {
  kind: FailureKind;
  pattern: RegExp;
  /** The sentence, from the pattern's match (group 1 or 2 is the named item, when the pattern has one). */
  sentence: (match: RegExpMatchArray) => string;
}

const PATTERNS: readonly FailurePattern[] = [
  {
    kind: "diverged",
    pattern: /not possible to fast-forward/i,
    sentence: () => "La rama local y la remota tienen commits propios: intégralos desde el terminal con «git merge» o «git rebase».",
  },
  {
    kind: "branch-not-merged",
    pattern: /the branch '([^'\n]+)' is not fully merged/i,
    sentence: (match) => `La rama «${match[1]}» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.`,
  },
  {
    kind: "repository-missing",
    pattern: /repository '([^'\n]+?)\/?' (?:does not exist|not found)|'([^'\n]+)' does not appear to be a git repository/i,
    sentence: (match) => `No hay ningún repositorio en «${match[1] ?? match[2]}», o no tienes acceso a él.`,
  },
  {
    kind: "no-application",
    pattern: /no application is registered as handling this file|failed to find default application for content type/i,
    sentence: () => "No hay ninguna aplicación instalada para abrir este tipo de archivo.",
  },
];

/** The kind and sentence of a failure's text, or null when no pattern knows it. */
export function recogniseFailure(text: string): RecognisedFailure | null {
  for (const { kind, pattern, sentence } of PATTERNS) {
    const match = text.match(pattern);
    if (match) return { kind, sentence: sentence(match), detail: text };
  }
  return null;
}

/** What to show for a failure: the sentence and the original text as its detail, or the text alone. */
export function presentFailure(text: string): { text: string; detail?: string } {
  const known = recogniseFailure(text);
  return known ? { text: known.sentence, detail: known.detail } : { text };
}
