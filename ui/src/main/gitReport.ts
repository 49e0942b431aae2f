// Checks the Git installation again and tells the user how it stands; the
// follow-up of a notification about Git.

import { presentFailure } from "../shared/backend";
import { settingsClient } from "../shared/backend/clients";
import { failureWithDetails, type ShowMessage } from "../shared/notify";

export const GIT_CHECK_FAILED = "No se pudo comprobar Git. Abre Ajustes > Git.";

export async function recheckGitAndReport(showMessage: ShowMessage): Promise<void> {
  try {
    const environment = await settingsClient.gitEnvironment();
    if (environment.compatible) {
      showMessage(`${environment.version ?? "Git"} está listo para trabajar.`, "success");
      return;
    }
    showMessage(environment.error?.trim() || GIT_CHECK_FAILED, "error");
  } catch (error) {
    showMessage(GIT_CHECK_FAILED, "error", presentFailure(error).text, undefined, failureWithDetails(error));
  }
}
