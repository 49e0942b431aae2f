// The status-bar item that tells whether the open repository is watched for changes.

import type { WatchStatus } from "./liveRefresh";
import "./workspace.css";

interface Look {
  label: string;
  className: string;
  hint: string;
}

export function watcherStatusLook(status: WatchStatus): Look {
  if (status === "watching" || status === "refreshing") {
    return { label: "En vivo", className: "is-live", hint: "Tarnwick está observando cambios locales." };
  }
  if (status === "fallback") {
    return {
      label: "Sin watcher",
      className: "is-warning",
      hint: "El watcher no está disponible; Tarnwick usa actualización periódica.",
    };
  }
  return { label: "Sin watcher", className: "is-muted", hint: "Tarnwick no está observando cambios locales." };
}

export function WatcherStatusItem({ status }: { status: WatchStatus }) {
  const look = watcherStatusLook(status);
  return (
    <span
      className={`workspace-status-item workspace-status-watcher ${look.className}`}
      title={look.hint}
      aria-label={`${look.label}. ${look.hint}`}
    >
      <span className="workspace-status-dot" aria-hidden="true" />
      {look.label}
    </span>
  );
}
