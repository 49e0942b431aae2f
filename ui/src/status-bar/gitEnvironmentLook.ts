// The Git button of the status bar: the version text and what the button shows in each state.

import type { GitEnvironment } from "../shared/backend/clients";

export type GitCheckStatus = "idle" | "checking" | "ready" | "error";

export interface GitCheck {
  status: GitCheckStatus;
  environment: GitEnvironment | null;
  /** An installation runs. */
  installing: boolean;
}

/** The version without a leading "git version " (any case), trimmed. */
export function gitVersionText(version: string): string {
  return version.replace(/^\s*git version /i, "").trim();
}

/** The first two dot-separated parts of the version text, or the whole text when they are empty. */
export function shortGitVersion(text: string): string {
  const short = text.split(".").slice(0, 2).join(".");
  return short === "" ? text : short;
}

export type GitIcon = "checking" | "ready" | "error" | "idle";

export interface GitButtonLook {
  label: string;
  icon: GitIcon;
  title: string;
}

const OPEN_SETTINGS = "Abrir los ajustes del motor Git.";

function statusLook({ status, environment }: GitCheck): GitButtonLook {
  const version = gitVersionText(environment?.version ?? "");
  const short = shortGitVersion(version);
  switch (status) {
    case "checking":
      return { label: "Git…", icon: "checking", title: OPEN_SETTINGS };
    case "ready":
      return {
        label: version === "" ? "Git listo" : `Git ${short}`,
        icon: "ready",
        title: `Git detectado\nVersión: ${version === "" ? "disponible" : version}\nConfiguración del motor Git.`,
      };
    case "error":
      return {
        label: environment?.installed && version !== "" ? `Git ${short} · actualizar` : "Git no disponible",
        icon: "error",
        title: "Revisa la instalación y compatibilidad de Git en Ajustes.",
      };
    default:
      return { label: "Git", icon: "idle", title: OPEN_SETTINGS };
  }
}

export function gitButtonLook(check: GitCheck): GitButtonLook {
  const look = statusLook(check);
  return check.installing ? { ...look, label: "Git · instalando…" } : look;
}

/** The check's outcome from the environment the backend answered. */
export function checkedEnvironment(environment: GitEnvironment): { status: GitCheckStatus; environment: GitEnvironment; error: null } {
  return { status: environment.compatible ? "ready" : "error", environment, error: null };
}
