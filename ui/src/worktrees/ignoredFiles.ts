// How the files Git ignores in a worktree are named before its removal deletes them.

/** How many names the confirmation's sentence shows before counting the rest. */
const NAMED_IN_SENTENCE = 5;

/** One sentence naming the first ignored files and counting the others. */
export function ignoredFilesSentence(files: readonly string[]): string {
  const shown = files.slice(0, NAMED_IN_SENTENCE).join(", ");
  const rest = files.length - NAMED_IN_SENTENCE;
  const list = rest > 0 ? `${shown} y ${rest} más` : shown;
  return files.length === 1 ? `También se borrará un archivo que Git ignora: ${list}.` : `También se borrarán archivos que Git ignora: ${list}.`;
}

/** Every ignored file, one a line, for the confirmation's details. */
export const ignoredFilesDetail = (files: readonly string[]): string => ["Archivos ignorados que se borrarán:", ...files].join("\n");
