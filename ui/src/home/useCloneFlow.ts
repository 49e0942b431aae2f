// The window's clone flow: checks the request again, runs the clone behind
// the loading overlay and opens the new repository in a tab.

import { useCallback, useRef, useState } from "react";
import { presentFailure } from "../shared/backend";
import { cloneClient } from "../shared/backend/clients/clone";
import type { CloneOptions } from "../shared/backend/types";
import { failureWithDetails, type MessageOptions, type ShowMessage, type ShowProgress } from "../shared/notify";
import { MAX_TABS, sameRepositoryPath, type RepositoryTab } from "../shared/repository";
import { cloneCredentials, type CloneProvider } from "./cloneForm";
import { cloneRequestError, cloneTargetPath, isValidRepositoryName } from "./cloneRequest";

export interface CloneRequest {
  url: string;
  destination: string;
  folderName: string;
  options: CloneOptions;
  provider: CloneProvider;
}

export interface CloneFlowHost {
  tabs: readonly RepositoryTab[];
  /** The empty new tab shown instead of a repository, if any. */
  newTabId: string | null;
  /** Another opening or a repository creation runs. */
  busy: boolean;
  /** Opens the clone's root in a tab, marked as a clone. */
  openInTab: (root: string, cloning: boolean) => Promise<void>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
}

export const TOO_MANY_TABS = `Ya tienes ${MAX_TABS} pestañas abiertas. Cierra una para clonar y abrir el repositorio.`;

/** Why the flow would not start, or null. */
export function cloneFlowRefusal(request: CloneRequest, tabs: readonly RepositoryTab[], newTabId: string | null): string | null {
  const invalid = cloneRequestError(request.url, request.destination, request.folderName);
  if (invalid) return invalid;
  const target = cloneTargetPath(request.destination, request.folderName);
  const shown = tabs.some((tab) => tab.kind === "repository" && sameRepositoryPath(tab.root, target));
  if (tabs.length >= MAX_TABS && !shown && newTabId === null) return TOO_MANY_TABS;
  return null;
}

/** The operation a clone's notices name. */
export const CLONE_OPERATION = "Clonar";

/**
 * Where a clone's notices are filed: under the operation and the folder the clone creates, as
 * other operations' notices are under their repository (never the tab that happens to be shown).
 */
export function cloneNoticeOptions(request: CloneRequest): MessageOptions {
  const name = request.folderName.trim();
  if (request.destination.trim() === "" || !isValidRepositoryName(name)) return { operation: CLONE_OPERATION };
  return { operation: CLONE_OPERATION, repositoryPath: cloneTargetPath(request.destination, name), repositoryName: name };
}

export function useCloneFlow(host: CloneFlowHost) {
  const [cloning, setCloning] = useState<{ name: string } | null>(null);
  const running = useRef(false);
  const hostRef = useRef(host);
  hostRef.current = host;

  /**
   * Rejects with the failure's text (already shown as a notification), the command's refusal as
   * its cause; resolves once the clone is open.
   */
  const run = useCallback(async (request: CloneRequest): Promise<void> => {
    const { tabs, newTabId, busy, openInTab, showMessage, showProgress } = hostRef.current;
    if (running.current || busy) return;
    const refusal = cloneFlowRefusal(request, tabs, newTabId);
    if (refusal) {
      showMessage(refusal, "error", undefined, undefined, cloneNoticeOptions(request));
      throw new Error(refusal);
    }
    running.current = true;
    setCloning({ name: request.folderName.trim() });
    const progress = showProgress("Clonando repositorio…", "Recibiendo objetos desde el remoto.");
    try {
      const root = await cloneClient.clone(request.url.trim(), request.destination.trim(), request.folderName.trim(), request.options, cloneCredentials(request.provider, request.url));
      progress.dismiss();
      setCloning(null);
      await openInTab(root, true);
    } catch (error) {
      const shown = presentFailure(error);
      progress.error(shown.text, undefined, failureWithDetails(error, cloneNoticeOptions(request)));
      throw new Error(shown.text, { cause: error });
    } finally {
      running.current = false;
      setCloning(null);
    }
  }, []);

  return { run, cloning };
}
