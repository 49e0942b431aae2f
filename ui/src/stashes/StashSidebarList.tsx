import { IconDots } from "@tabler/icons-react";
import { useState } from "react";
import type { StashEntry } from "../shared/backend/clients";
import { ContextMenu } from "../shared/menu/ContextMenu";
import type { ShowProgress } from "../shared/notify";
import type { RepositoryStatus } from "../shared/repository";
import { stashMenuItems, stashMenuSubtitle } from "./stashMenu";
import { useStashActions } from "./useStashActions";
import "./stash-sidebar.css";

export interface StashSidebarListProps {
  repoPath: string;
  stashes: readonly StashEntry[];
  /** The repository's lists are being read. */
  loading?: boolean;
  /** Another repository action runs. */
  repositoryActionRunning?: boolean;
  showProgress: ShowProgress;
  /** Reads the status and the stashes again. */
  reloadRepository: () => Promise<RepositoryStatus>;
}

/** The rows of the sidebar's "Stashes" section: reference, message and the "Más acciones" menu. */
export function StashSidebarList(props: StashSidebarListProps) {
  const actions = useStashActions(props);
  const [menu, setMenu] = useState<{ stash: StashEntry; x: number; y: number } | null>(null);
  const blocked = actions.actionKey !== null || props.repositoryActionRunning === true || props.loading === true;

  return (
    <>
      {props.stashes.map((stash) => {
        const busy = actions.actionKey === `apply-stash:${stash.reference}` || actions.actionKey === `pop-stash:${stash.reference}`;
        return (
          <li key={stash.reference} className={`sidebar-stash${busy ? " is-busy" : ""}`} title={`${stash.reference} · ${stash.message || "Sin mensaje"}`}>
            <code className="sidebar-stash-reference">{stash.reference}</code>
            <span className="sidebar-stash-message">{busy ? "Aplicando…" : stash.message || "Sin mensaje"}</span>
            <button
              type="button"
              className="icon-button sidebar-stash-more"
              aria-label="Más acciones"
              title="Más acciones"
              onClick={(event) => setMenu({ stash, x: event.clientX, y: event.clientY })}
            >
              <IconDots size={14} aria-hidden="true" />
            </button>
          </li>
        );
      })}
      {menu && (
        <ContextMenu
          label="Stash local"
          subtitle={stashMenuSubtitle(menu.stash)}
          x={menu.x}
          y={menu.y}
          items={stashMenuItems(menu.stash, actions, blocked, false)}
          onClose={() => setMenu(null)}
        />
      )}
    </>
  );
}
