// The text a creation panel shows for a failure of any kind.

export const UNKNOWN_FAILURE = "No se pudo completar la solicitud.";

/** A text unchanged, an error by its message, anything else (or an empty message) as a fixed sentence. */
export function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error && failure.message !== "") return failure.message;
  return UNKNOWN_FAILURE;
}
