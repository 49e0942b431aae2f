import type { ShowMessage } from "../notify";

/**
 * Puts `text` on the clipboard, then tells the user it did (`copied`, with `copiedDetail` below it
 * when given) or could not (`failed`).
 */
export async function copyText(text: string, showMessage: ShowMessage, copied: string, failed: string, copiedDetail?: string): Promise<void> {
  try {
    if (!navigator.clipboard) throw new Error("clipboard");
    await navigator.clipboard.writeText(text);
  } catch {
    showMessage(failed, "error", undefined, undefined, { record: false });
    return;
  }
  if (copiedDetail === undefined) showMessage(copied, "success");
  else showMessage(copied, "success", copiedDetail);
}

export function copyCommitHash(hash: string, showMessage: ShowMessage): Promise<void> {
  return copyText(hash, showMessage, "SHA copiado.", "No se pudo copiar el SHA.");
}
