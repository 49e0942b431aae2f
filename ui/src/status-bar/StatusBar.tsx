// The status bar at the foot of the workspace: local-first, the watcher, the background
// fetch, the Git button and the application's version.

import { IconAlertTriangle, IconCircleCheck, IconRefresh, IconTerminal2 } from "@tabler/icons-react";
import { Fragment, type ReactNode } from "react";
import { autoFetchLook, type ItemLook } from "./autoFetchLook";
import type { AutoFetchResults } from "./autoFetchResults";
import { gitButtonLook, type GitCheck, type GitIcon } from "./gitEnvironmentLook";
import "./statusBar.css";

const LOCAL: ItemLook = { label: "Local-first", tone: "success", title: "El repositorio permanece en tu equipo." };

export function StatusItem({ look, className = "" }: { look: ItemLook; className?: string }) {
  return (
    <span className={`statusbar-item is-${look.tone} ${className}`.trim()} title={look.title} aria-label={`${look.label}. ${look.title}`}>
      <span className="statusbar-dot" aria-hidden="true" />
      <span className="statusbar-text">{look.label}</span>
    </span>
  );
}

const ICONS: Record<GitIcon, ReactNode> = {
  checking: <IconRefresh size={13} className="statusbar-turning" aria-hidden="true" />,
  ready: <IconCircleCheck size={13} aria-hidden="true" />,
  error: <IconAlertTriangle size={13} aria-hidden="true" />,
  idle: <IconTerminal2 size={13} aria-hidden="true" />,
};

/** The Git button: how the Git check stands; it opens the Git settings. */
export function GitStatusButton({ check, onOpen }: { check: GitCheck; onOpen: () => void }) {
  const look = gitButtonLook(check);
  return (
    <button type="button" className={`statusbar-git is-${look.icon}`} title={look.title} onClick={onOpen}>
      {ICONS[look.icon]}
      <span className="statusbar-text">{look.label}</span>
    </button>
  );
}

export interface StatusBarProps {
  /** The watcher's item (live-refresh area). */
  watcher: ReactNode;
  autoFetch: { intervalMinutes: number; hasRemote: boolean; results: AutoFetchResults };
  /** The Git button. */
  git: ReactNode;
  version: string;
}

export function StatusBar({ watcher, autoFetch, git, version }: StatusBarProps) {
  const items = [
    <StatusItem key="local" look={LOCAL} className="statusbar-local" />,
    <Fragment key="watcher">{watcher}</Fragment>,
    <StatusItem
      key="fetch"
      look={autoFetchLook(autoFetch.intervalMinutes, autoFetch.hasRemote, autoFetch.results)}
      className="statusbar-fetch"
    />,
  ];
  return (
    <div className="statusbar">
      <div className="statusbar-items">
        {items.map((item, index) => (
          <Fragment key={index}>
            {index > 0 && (
              <span className="statusbar-separator" aria-hidden="true">
                |
              </span>
            )}
            {item}
          </Fragment>
        ))}
      </div>
      <div className="statusbar-end">
        {git}
        <span className="statusbar-version" title={`Versión de Tarnwick: ${version}`} aria-label={`Tarnwick versión ${version}`}>
          Tarnwick {version}
        </span>
      </div>
    </div>
  );
}
