// The items shared by the tab menu and the recent-repository menu: open the
// folder, open in the preferred editor, and the provider pages of the
// repository's remotes.

import { useEffect, useState } from "react";
import { repositoryClient } from "../backend/clients";
import { presentFailure } from "../backend/failures";
import { repositoryLinks, type OpenExternalLink, type RemoteLink } from "../links";
import { failureWithDetails, type ShowMessage } from "../notify";
import { readStoredText } from "../storage";
import type { ContextMenuItem } from "./ContextMenu";

export type RemoteLinksState =
  | { status: "loading" }
  | { status: "failed" }
  | { status: "ready"; links: RemoteLink[] };

/** Reads the remotes of a repository while its menu is open. */
export function useRemoteLinks(repoPath: string | null): RemoteLinksState {
  const [state, setState] = useState<RemoteLinksState>({ status: "loading" });
  useEffect(() => {
    if (repoPath === null) return;
    let alive = true;
    setState({ status: "loading" });
    repositoryClient.remotes(repoPath).then(
      (remotes) => alive && setState({ status: "ready", links: repositoryLinks(remotes) }),
      () => alive && setState({ status: "failed" }),
    );
    return () => {
      alive = false;
    };
  }, [repoPath]);
  return state;
}

export const EDITOR_KEY = "tarnwick.preferred-external-editor.v2";

export interface PreferredEditor {
  path: string;
  label: string;
}

/** The editor chosen in the tools settings, if one is stored and readable. */
export function readPreferredEditor(storage: Storage | undefined = globalThis.localStorage): PreferredEditor | null {
  try {
    const value: unknown = JSON.parse(readStoredText(EDITOR_KEY, storage) ?? "null");
    if (typeof value === "object" && value !== null) {
      const { path, label } = value as Record<string, unknown>;
      if (typeof path === "string" && path !== "" && typeof label === "string" && label !== "") {
        return { path, label };
      }
    }
  } catch {
    // An unreadable value counts as no editor.
  }
  return null;
}

export interface RepositoryMenuContext {
  repoPath: string;
  links: RemoteLinksState;
  showMessage: ShowMessage;
  openExternalLink: OpenExternalLink;
  openToolsSettings: () => void;
  /** The recent menu shows a disabled line where the tab menu shows nothing. */
  variant: "tab" | "recent";
}

export function repositoryMenuItems(context: RepositoryMenuContext): ContextMenuItem[] {
  const { repoPath, links, showMessage, openExternalLink, openToolsSettings, variant } = context;
  const editor = readPreferredEditor();
  const items: ContextMenuItem[] = [
    {
      label: "Abrir carpeta",
      action: () => {
        repositoryClient.openFolder(repoPath).then(
          () => showMessage("Carpeta del repositorio abierta.", "success", repoPath, undefined, { record: false }),
          (error) => showMessage("No se pudo abrir la carpeta del repositorio.", "error", presentFailure(error).text, undefined, failureWithDetails(error)),
        );
      },
    },
    editor
      ? {
          label: `Abrir en ${editor.label}`,
          action: () => {
            repositoryClient.openInEditor(repoPath, editor.path).then(
              () => showMessage(`Repositorio abierto en ${editor.label}.`, "success", repoPath, undefined, { record: false }),
              (error) => showMessage("No se pudo abrir el repositorio en el IDE.", "error", presentFailure(error).text, undefined, failureWithDetails(error)),
            );
          },
        }
      : { label: "Configurar IDE en Ajustes…", action: openToolsSettings },
  ];
  const linkItems: ContextMenuItem[] = [];
  if (links.status === "loading") {
    linkItems.push({ label: variant === "tab" ? "Buscando proveedor remoto…" : "Buscando enlace remoto…", disabled: true });
  } else if (links.status === "failed") {
    linkItems.push({ label: variant === "tab" ? "No se pudieron consultar los remotos" : "No se pudo consultar el remoto", disabled: true });
  } else if (links.links.length === 0) {
    if (variant === "recent") linkItems.push({ label: "Sin URL remota web configurada", disabled: true });
  } else {
    const several = links.links.length > 1;
    for (const link of links.links) {
      linkItems.push({
        label: several ? `Abrir en ${link.provider} · ${link.remoteName}` : `Abrir en ${link.provider}`,
        action: () => void openExternalLink(link.url, `Repositorio de ${link.provider}`),
      });
    }
  }
  if (linkItems.length > 0) linkItems[0] = { ...linkItems[0], separatorBefore: true };
  return [...items, ...linkItems];
}
