import { presentFailure } from "../backend/failures";
import { openUrl } from "../bridge";
import { failureWithDetails, type ShowMessage } from "../notify";
import { isAllowedExternalUrl } from "./allowList";

export type OpenExternalLink = (url: string, label: string) => Promise<void>;

/**
 * The one way the interface opens web pages: only allow-listed addresses
 * reach the shell's opener; every outcome is reported as a toast.
 */
export function createExternalLinkOpener(
  showMessage: ShowMessage,
  open: (url: string) => Promise<void> = openUrl,
): OpenExternalLink {
  return async (url, label) => {
    if (!isAllowedExternalUrl(url)) {
      showMessage("Este enlace externo no está autorizado por Tarnwick.", "error");
      return;
    }
    try {
      await open(url);
      showMessage(`${label} abierto en tu navegador.`, "success", url, undefined, { record: false });
    } catch (error) {
      showMessage(`No se pudo abrir ${label}.`, "error", presentFailure(error).text, undefined, failureWithDetails(error));
    }
  };
}
