import {
  IconArchive,
  IconChevronDown,
  IconChevronRight,
  IconCloudDownload,
  IconCloudUpload,
  IconDownload,
  IconGitBranch,
  IconGitMerge,
  IconLayoutSidebarLeftCollapse,
  IconLayoutSidebarLeftExpand,
  IconLayoutSidebarRightCollapse,
  IconLayoutSidebarRightExpand,
  IconStack2,
  IconTag,
  IconTerminal2,
  IconTransfer,
} from "@tabler/icons-react";
import { useRef, type ReactNode } from "react";
import { conflictCount, type RepositoryStatus } from "../shared/repository";
import type { ManagerScreen } from "../shared/screens";
import { zoomFactor } from "../shared/zoom";
import { useFitLevel } from "./useFitLevel";
import { useScrollInside } from "./useScrollInside";
import { clampWidth, LEFT_WIDTH, RIGHT_WIDTH, type ExpandedSections, type SidebarSection, type WorkspaceView } from "./workspaceState";

export interface SidebarList {
  key: SidebarSection;
  title: string;
  items: readonly string[];
  /** The list could not be read. */
  failed: boolean;
  /** The section's own rows (list items), drawn instead of `items`. */
  rows?: ReactNode;
  /** Shown instead of the rows when the section has nothing to list. */
  empty?: string;
  /** How many placeholder rows stand in before the first load (2 when left out). */
  skeletonRows?: number;
  /** A button beside the section's head. */
  headAction?: ReactNode;
  /** The badge shown instead of the number of `items`; null shows no badge. */
  count?: string | null;
  /** The head button's accessible name (its visible text when left out). */
  headLabel?: string;
}

/** The badge of a section's head: its own count when it gives one, else "…" before the first load and the number of items after. */
export function sidebarCount(list: Pick<SidebarList, "items" | "count">, firstLoad: boolean): string | null {
  if (list.count !== undefined) return list.count;
  return firstLoad ? "…" : String(list.items.length);
}

export interface WorkspaceProps {
  status: RepositoryStatus;
  view: WorkspaceView;
  onViewChange: (view: WorkspaceView) => void;
  terminalOpen: boolean;
  onToggleTerminal: () => void;
  remoteActionRunning: boolean;
  onFetch: () => void;
  onPull: () => void;
  onPush: () => void;
  onMerge: () => void;
  onRebase: () => void;
  /** The merge and rebase flows: whether one holds a pending operation, and whether an action of theirs runs. */
  integration?: { mergePending: boolean; rebasePending: boolean; busy: boolean };
  onOpenManager: (manager: ManagerScreen) => void;
  onShowWorkingTree: () => void;
  leftCollapsed: boolean;
  leftWidth: number;
  rightCollapsed: boolean;
  rightWidth: number;
  onLayoutChange: (change: { leftCollapsed?: boolean; leftWidth?: number; rightCollapsed?: boolean; rightWidth?: number }) => void;
  expanded: ExpandedSections;
  onToggleSection: (section: SidebarSection) => void;
  lists: readonly SidebarList[];
  firstLoad: boolean;
  /** The history view shows its commit browser; the right sidebar stands beside it only then. */
  historyBrowserShown?: boolean;
  /** Screens of the other areas, mounted into the frame's slots. */
  slots: {
    history?: ReactNode;
    changes?: ReactNode;
    branches?: ReactNode;
    stashes?: ReactNode;
    tags?: ReactNode;
    rightSidebar?: ReactNode;
    terminal?: ReactNode;
    statusBar?: ReactNode;
    /** The synchronisation's Fetch, Pull and Push buttons; the plain three without it. */
    syncBar?: ReactNode;
  };
}

/** The conflict strip's count and hint; `inChanges` when the changes view is the one shown. */
export function conflictStripText(status: RepositoryStatus, inChanges = false): { count: string; hint: string } | null {
  const count = conflictCount(status);
  if (count === 0) return null;
  const hint = status.mergeInProgress
    ? "Resuélvelos y continúa el merge desde la barra superior."
    : status.rebaseInProgress
      ? "Resuélvelos y continúa el rebase desde la barra superior."
      : status.cherryPickInProgress
        ? "Resuélvelos y continúa el cherry-pick desde Cambios."
        : status.revertInProgress
          ? "Resuélvelos y continúa el revert desde Cambios."
          : inChanges
            ? "Resuélvelos desde la lista de archivos en conflicto."
            : "Abre Cambios para revisarlos.";
  return { count: count === 1 ? "1 conflicto pendiente" : `${count} conflictos pendientes`, hint };
}

/** A pointer-down handler that follows the pointer until it is released. */
function dragHandler(onMove: (x: number) => void) {
  return (event: React.PointerEvent) => {
    event.preventDefault();
    const root = document.documentElement;
    root.classList.add("is-resizing-columns");
    const move = (moveEvent: PointerEvent) => onMove(moveEvent.clientX);
    const up = () => {
      root.classList.remove("is-resizing-columns");
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };
}

// The command bar's steps when its controls do not fit on one row (frame.css): the tools,
// then the synchronisation, then the merge and rebase show their icons only; last, the
// repository and branch names give up more of their width.
const COMMAND_BAR_FIT_LEVELS = 4;

/** The command bar and the working area of the active repository. */
export function Workspace(props: WorkspaceProps) {
  const { status, view, slots } = props;
  const conflicts = conflictStripText(status, view === "changes");
  const integration = props.integration ?? { mergePending: false, rebasePending: false, busy: false };
  const mergeShown = status.mergeInProgress || integration.mergePending;
  const rebaseShown = status.rebaseInProgress || integration.rebasePending;
  const startLeft = dragHandler((x) => props.onLayoutChange({ leftWidth: clampWidth(x / zoomFactor(), LEFT_WIDTH) }));
  const startRight = dragHandler((x) =>
    props.onLayoutChange({ rightWidth: clampWidth((window.innerWidth - x) / zoomFactor(), RIGHT_WIDTH) }),
  );
  const bar = useRef<HTMLElement>(null);
  useFitLevel(bar, COMMAND_BAR_FIT_LEVELS);
  // The left sidebar starts at its top for each repository and never stays scrolled past a list that shrank.
  const leftSidebar = useRef<HTMLElement>(null);
  const sidebarContent = [
    props.leftCollapsed,
    props.firstLoad,
    ...props.lists.map((list) => `${list.key}:${props.expanded[list.key] ? "open" : "closed"}:${list.failed ? "failed" : list.items.length}`),
  ].join("|");
  useScrollInside(leftSidebar, status.root, sidebarContent);
  const mainView =
    view === "commits" ? slots.history : view === "changes" ? slots.changes : view === "branches" ? slots.branches : view === "stashes" ? slots.stashes : slots.tags;

  return (
    <>
      <nav className="command-bar" aria-label="Controles del repositorio" ref={bar}>
        <button type="button" className="command-bar-repo" title={status.root} data-tour="repository-toolbar" onClick={() => props.onViewChange("commits")}>
          <span className="command-bar-caption">REPOSITORIO</span>
          <span className="command-bar-value">
            <span className="command-bar-name">{status.name}</span>
          </span>
        </button>
        <button type="button" className="command-bar-repo" title={status.branch} data-tour="branch-toolbar" onClick={() => props.onOpenManager("branches")}>
          <span className="command-bar-caption">RAMA</span>
          <span className="command-bar-value">
            <IconGitBranch size={14} aria-hidden="true" /> <span className="command-bar-name">{status.branch}</span>
          </span>
        </button>
        <span className="command-bar-separator" aria-hidden="true" />
        {slots.syncBar ?? (
          <div className="command-bar-group sync-bar" role="group" aria-label="Sincronización">
            <button type="button" aria-label="Fetch" title="Fetch" disabled={props.remoteActionRunning} onClick={props.onFetch}>
              <IconDownload size={15} aria-hidden="true" /> <span className="command-bar-label">Fetch</span>
            </button>
            <button type="button" aria-label="Pull" title="Pull" disabled={props.remoteActionRunning} onClick={props.onPull}>
              <IconCloudDownload size={15} aria-hidden="true" /> <span className="command-bar-label">Pull</span>
            </button>
            <button type="button" aria-label="Push" title="Push" disabled={props.remoteActionRunning} onClick={props.onPush}>
              <IconCloudUpload size={15} aria-hidden="true" /> <span className="command-bar-label">Push</span>
            </button>
          </div>
        )}
        <div className="command-bar-group is-integration" role="group" aria-label="Integración">
          <button
            type="button"
            title={mergeShown ? "Merge en curso" : "Fusionar una rama local en otra"}
            aria-label={mergeShown ? "Resolver merge" : "Merge"}
            disabled={props.remoteActionRunning || integration.busy || rebaseShown}
            onClick={props.onMerge}
          >
            <IconGitMerge size={15} aria-hidden="true" /> <span className="command-bar-label">{mergeShown ? "Resolver merge" : "Merge"}</span>
          </button>
          <button
            type="button"
            title={rebaseShown ? "Rebase en curso" : "Reaplicar una rama local sobre otra base"}
            aria-label={rebaseShown ? "Resolver rebase" : "Rebase"}
            disabled={props.remoteActionRunning || integration.busy || mergeShown}
            onClick={props.onRebase}
          >
            <IconTransfer size={15} aria-hidden="true" /> <span className="command-bar-label">{rebaseShown ? "Resolver rebase" : "Rebase"}</span>
          </button>
        </div>
        <div className="command-bar-group is-tools" role="group" aria-label="Herramientas">
          <button type="button" data-tour="branch-tools" aria-label="Ramas" title="Ramas" onClick={() => props.onOpenManager("branches")}>
            <IconGitBranch size={15} aria-hidden="true" /> <span className="command-bar-label">Ramas</span>
          </button>
          <button type="button" aria-label="Stash" title="Stash" onClick={() => props.onOpenManager("stashes")}>
            <IconStack2 size={15} aria-hidden="true" /> <span className="command-bar-label">Stash</span>
          </button>
          <button type="button" aria-label="Tags" title="Tags" onClick={() => props.onOpenManager("tags")}>
            <IconTag size={15} aria-hidden="true" /> <span className="command-bar-label">Tags</span>
          </button>
        </div>
        <button
          type="button"
          className={`command-bar-terminal${props.terminalOpen ? " is-active" : ""}`}
          aria-pressed={props.terminalOpen}
          aria-label="Terminal"
          title={props.terminalOpen ? "Ocultar terminal integrado" : "Abrir terminal integrado"}
          disabled={props.remoteActionRunning}
          onClick={props.onToggleTerminal}
        >
          <IconTerminal2 size={15} aria-hidden="true" /> <span className="command-bar-label">Terminal</span>
        </button>
      </nav>

      <div className="work-area">
        <aside
          ref={leftSidebar}
          className={`left-sidebar${props.leftCollapsed ? " is-collapsed" : ""}`}
          style={{ width: props.leftCollapsed ? 54 : props.leftWidth }}
        >
          <button
            type="button"
            className="sidebar-toggle"
            aria-label={props.leftCollapsed ? "Expandir sidebar izquierdo" : "Colapsar sidebar izquierdo"}
            title={props.leftCollapsed ? "Expandir sidebar" : "Colapsar sidebar"}
            onClick={() => props.onLayoutChange({ leftCollapsed: !props.leftCollapsed })}
          >
            {props.leftCollapsed ? <IconLayoutSidebarLeftExpand size={16} aria-hidden="true" /> : <IconLayoutSidebarLeftCollapse size={16} aria-hidden="true" />}
          </button>
          {!props.leftCollapsed && (
            <>
              <p className="sidebar-repo-name">{status.name}</p>
              <div className="view-switch" role="group" aria-label="Vista del repositorio">
                <button type="button" aria-pressed={view === "commits"} title="Ver historial · Ctrl/Cmd 1" onClick={() => props.onViewChange("commits")}>
                  Historial
                </button>
                <button type="button" aria-pressed={view === "changes"} title="Ver cambios · Ctrl/Cmd 2" onClick={props.onShowWorkingTree}>
                  Cambios
                </button>
              </div>
              <p className="sidebar-caption">BRANCHES</p>
              {props.lists.map((list) => {
                const open = props.expanded[list.key];
                const count = sidebarCount(list, props.firstLoad);
                return (
                  <section key={list.key} className="sidebar-section" data-section={list.key}>
                    <div className="sidebar-section-row" style={{ display: "flex", alignItems: "center" }}>
                      <button
                        type="button"
                        className="sidebar-section-head"
                        aria-expanded={open}
                        aria-label={list.headLabel}
                        onClick={() => props.onToggleSection(list.key)}
                      >
                        {open ? <IconChevronDown size={14} aria-hidden="true" /> : <IconChevronRight size={14} aria-hidden="true" />}
                        <span>{list.title}</span>
                        {count !== null && <span className="sidebar-count">{count}</span>}
                      </button>
                      {list.headAction}
                    </div>
                    {open && (
                      <ul className="sidebar-list">
                        {props.firstLoad
                          ? Array.from({ length: list.skeletonRows ?? 2 }, (_, index) => <li key={index} className="sidebar-skeleton" aria-hidden="true" />)
                          : list.failed
                            ? <li className="sidebar-unavailable">No disponible</li>
                            : list.empty !== undefined
                              ? <li className="sidebar-empty">{list.empty}</li>
                              : (list.rows ??
                              list.items.map((item) => (
                                <li key={item} title={item}>
                                  {item}
                                </li>
                              )))}
                      </ul>
                    )}
                  </section>
                );
              })}
            </>
          )}
          {!props.leftCollapsed && (
            <div
              className="resize-handle is-left"
              role="separator"
              aria-orientation="vertical"
              aria-label="Cambiar ancho del sidebar izquierdo"
              aria-valuemin={LEFT_WIDTH.min}
              aria-valuemax={LEFT_WIDTH.max}
              aria-valuenow={props.leftWidth}
              onPointerDown={startLeft}
            />
          )}
        </aside>

        <section className="main-area">
          {conflicts && (
            <button type="button" className="conflict-strip" onClick={props.onShowWorkingTree}>
              <IconArchive size={15} aria-hidden="true" />
              <strong>{conflicts.count}</strong>
              <span>{conflicts.hint}</span>
            </button>
          )}
          <div className="main-area-body">
            <div className="main-view" data-slot={`view-${view}`}>
              {mainView}
            </div>
            {view === "commits" && (props.historyBrowserShown ?? true) && (
              <aside
                className={`right-sidebar${props.rightCollapsed ? " is-collapsed" : ""}`}
                style={{ width: props.rightCollapsed ? 38 : props.rightWidth }}
              >
                {!props.rightCollapsed && (
                  <div
                    className="resize-handle is-right"
                    role="separator"
                    aria-orientation="vertical"
                    aria-label="Cambiar ancho del sidebar derecho"
                    aria-valuemin={RIGHT_WIDTH.min}
                    aria-valuemax={RIGHT_WIDTH.max}
                    aria-valuenow={props.rightWidth}
                    onPointerDown={startRight}
                  />
                )}
                <button
                  type="button"
                  className="sidebar-toggle"
                  aria-label={props.rightCollapsed ? "Expandir sidebar derecho" : "Colapsar sidebar derecho"}
                  onClick={() => props.onLayoutChange({ rightCollapsed: !props.rightCollapsed })}
                >
                  {props.rightCollapsed ? <IconLayoutSidebarRightExpand size={16} aria-hidden="true" /> : <IconLayoutSidebarRightCollapse size={16} aria-hidden="true" />}
                </button>
                {!props.rightCollapsed && <div className="right-sidebar-body" data-slot="commit-detail">{slots.rightSidebar}</div>}
              </aside>
            )}
          </div>
        </section>
      </div>

      {props.terminalOpen && <div className="terminal-dock" data-slot="terminal">{slots.terminal}</div>}
      <footer className="status-bar" aria-label="Estado del entorno" data-slot="status-bar">
        {slots.statusBar}
      </footer>
    </>
  );
}
