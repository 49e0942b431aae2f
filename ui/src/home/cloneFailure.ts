// What the clone dialog shows of a failed clone: a sentence of ours in view
// (the backend's own refusal, or the sentence that explains Git's failure),
// and Git's own text behind "Ver detalles".

import { errorDetail, errorMessage, failedInGit, recogniseFailure } from "../shared/backend";

export interface CloneFailureView {
  /** The sentence the user reads under the heading, or null when only Git's text tells. */
  sentence: string | null;
  /** Git's (or a hook's) own text, for the details, or null. */
  detail: string | null;
}

/** The view of a rejection of the clone flow (whose cause is the command's refusal) or of the folder picker. */
export function cloneFailureView(failure: unknown): CloneFailureView {
  const refusal = failure instanceof Error && failure.cause !== undefined ? failure.cause : failure;
  const known = recogniseFailure(refusal);
  if (known) return { sentence: known.sentence, detail: known.detail };
  const text = errorMessage(refusal);
  const detail = errorDetail(refusal);
  // Git's failure with no sentence of its own: its text is only the detail.
  if (detail === undefined && failedInGit(refusal)) return { sentence: null, detail: text };
  return { sentence: text, detail: detail ?? null };
}
