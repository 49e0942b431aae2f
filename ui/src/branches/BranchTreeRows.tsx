import { IconChevronDown, IconChevronRight, IconCloud, IconFolder, IconGitBranch, IconSettings } from "@tabler/icons-react";
import { memo, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import type { BranchActionState } from "./actionState";
import { countsText, type BranchRow } from "./branchTree";
import { ROW_HEIGHT, useRowWindow } from "./useRowWindow";

export const BRANCH_DRAG_TYPE = "application/x-mosslantern-branch";

export interface BranchTreeRowsProps {
  rows: readonly BranchRow[];
  state: BranchActionState;
  currentBranch: string | null;
  /** A fetch, pull, push or publish runs. */
  syncRunning: boolean;
  onToggle: (key: string) => void;
  onLocal: (name: string) => void;
  onRemote: (name: string) => void;
  /** Opens the menu of a local ("local") or remote-tracking ("remote") branch at a point. */
  onMenu: (kind: "local" | "remote", name: string, x: number, y: number) => void;
  /** Closes the open menu (a drag starts). */
  onCloseMenu: () => void;
  /** A local branch was dropped on another one. */
  onDropBranch?: (source: string, target: string) => void;
  onManageRemote?: (remote: string) => void;
}

const indent = (depth: number) => ({ paddingLeft: depth * 12 });

/** The context-menu key and Shift+F10 open a leaf's menu at its right edge. */
function menuKey(event: KeyboardEvent<HTMLButtonElement>, open: (x: number, y: number) => void) {
  if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)) {
    event.preventDefault();
    const box = event.currentTarget.getBoundingClientRect();
    open(box.right - 12, box.top);
  }
}

/** What every row reaches through one object of stable identity: the handlers and the drag in progress. */
interface RowContext {
  props: BranchTreeRowsProps;
  dragged: string | null;
  setDragged: (name: string | null) => void;
  setDropTarget: (update: (current: string | null) => string | null) => void;
}

type Row<K extends BranchRow["kind"]> = Extract<BranchRow, { kind: K }>;

const FolderRow = memo(function FolderRow({ row, manageable, context }: { row: Row<"folder" | "remote">; manageable: boolean; context: RowContext }) {
  const label = row.kind === "folder" ? row.label : row.name;
  return (
    <li data-row="" className={`branch-row branch-folder${row.kind === "remote" ? " is-remote" : ""}`} style={indent(row.kind === "folder" ? row.depth : 0)}>
      <button type="button" className="branch-folder-toggle" aria-expanded={row.open} onClick={() => context.props.onToggle(row.key)}>
        {row.open ? <IconChevronDown size={12} aria-hidden="true" /> : <IconChevronRight size={12} aria-hidden="true" />}
        {row.kind === "remote" ? <IconCloud size={13} aria-hidden="true" /> : <IconFolder size={13} aria-hidden="true" />}
        <span className="branch-label">{label}</span>
        <span className="branch-count">{row.count}</span>
      </button>
      {row.kind === "remote" && manageable && (
        <button
          type="button"
          className="icon-button branch-remote-settings"
          aria-label={`Administrar remoto ${row.name}`}
          title={`Administrar remoto ${row.name}`}
          onClick={() => context.props.onManageRemote?.(row.name)}
        >
          <IconSettings size={13} aria-hidden="true" />
        </button>
      )}
    </li>
  );
});

interface LocalRowProps {
  row: Row<"local">;
  current: boolean;
  switching: boolean;
  blocked: boolean;
  dropTarget: boolean;
  context: RowContext;
}

const LocalRow = memo(function LocalRow({ row, current, switching, blocked, dropTarget, context }: LocalRowProps) {
  const { branch } = row;
  const counts = countsText(branch);
  const open = (x: number, y: number) => context.props.onMenu("local", branch.name, x, y);
  return (
    <li
      data-row=""
      className={`branch-row branch-leaf${current ? " is-current" : ""}${dropTarget ? " is-drop-target" : ""}`}
      style={indent(row.depth)}
      data-branch={branch.name}
      draggable
      onDragStart={(event) => {
        context.props.onCloseMenu();
        event.dataTransfer.setData(BRANCH_DRAG_TYPE, branch.name);
        event.dataTransfer.effectAllowed = "move";
        context.setDragged(branch.name);
      }}
      onDragEnd={() => {
        context.setDragged(null);
        context.setDropTarget(() => null);
      }}
      onContextMenu={(event: MouseEvent) => {
        event.preventDefault();
        open(event.clientX, event.clientY);
      }}
      onDragOver={(event) => {
        if (!context.dragged || !event.dataTransfer.types.includes(BRANCH_DRAG_TYPE)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "move";
        if (!dropTarget) context.setDropTarget(() => branch.name);
      }}
      onDragLeave={() => dropTarget && context.setDropTarget(() => null)}
      onDrop={(event) => {
        event.preventDefault();
        const source = event.dataTransfer.getData(BRANCH_DRAG_TYPE) || context.dragged;
        context.setDropTarget(() => null);
        context.setDragged(null);
        if (source && source !== branch.name) context.props.onDropBranch?.(source, branch.name);
      }}
    >
      <button
        type="button"
        className="branch-leaf-button"
        disabled={blocked || current}
        aria-current={current ? "true" : undefined}
        title={current ? `${branch.name} · rama actual · clic derecho para opciones` : `Cambiar a ${branch.name} · clic derecho para opciones`}
        onClick={() => context.props.onLocal(branch.name)}
        onKeyDown={(event) => menuKey(event, open)}
      >
        <IconGitBranch size={13} aria-hidden="true" />
        <span className="branch-label">{row.label}</span>
        {switching ? <span className="branch-counts is-busy">Cambiando…</span> : counts && <span className="branch-counts">{counts}</span>}
      </button>
    </li>
  );
});

const RemoteBranchRow = memo(function RemoteBranchRow({ row, switching, blocked, context }: { row: Row<"remote-branch">; switching: boolean; blocked: boolean; context: RowContext }) {
  const open = (x: number, y: number) => context.props.onMenu("remote", row.name, x, y);
  return (
    <li
      data-row=""
      className="branch-row branch-leaf is-remote"
      style={indent(row.depth)}
      data-remote-branch={row.name}
      onContextMenu={(event: MouseEvent) => {
        event.preventDefault();
        open(event.clientX, event.clientY);
      }}
    >
      <button
        type="button"
        className="branch-leaf-button"
        disabled={blocked}
        title={`${row.name} · crear o cambiar a su rama local`}
        onClick={() => context.props.onRemote(row.name)}
        onKeyDown={(event) => menuKey(event, open)}
      >
        <IconGitBranch size={13} aria-hidden="true" />
        <span className="branch-label">{row.label}</span>
        {switching && <span className="branch-counts is-busy">Cambiando…</span>}
      </button>
    </li>
  );
});

/** The rows of a branch tree in the sidebar: folders, remote nodes and leaves, one list item each. */
export const BranchTreeRows = memo(function BranchTreeRows(props: BranchTreeRowsProps) {
  const { state } = props;
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const localBlocked = state.branchKey !== null || state.remoteKey !== null || state.overlay !== null;
  const remoteBlocked = localBlocked || props.syncRunning;

  // Each row is drawn again only when its own data changes (a scroll that moves the window
  // mounts the new rows alone); the rows reach the latest props and the drag through this object.
  const context = useRef<RowContext | null>(null);
  if (context.current === null) {
    context.current = {
      props,
      dragged: null,
      setDragged: (name) => {
        (context.current as RowContext).dragged = name;
      },
      setDropTarget,
    };
  }
  const rowContext = context.current;
  useLayoutEffect(() => {
    rowContext.props = props;
  });

  const { anchor, first, last, windowed } = useRowWindow<HTMLLIElement>(props.rows.length);

  const renderRow = (row: BranchRow) => {
    switch (row.kind) {
      case "folder":
      case "remote":
        return <FolderRow key={row.key} row={row} manageable={!!props.onManageRemote} context={rowContext} />;
      case "empty-remote":
        return (
          <li key={row.key} data-row="" className="branch-row branch-note" style={indent(1)} title="Sin ramas descargadas. Usa Fetch en la barra superior.">
            Sin ramas descargadas. Usa Fetch en la barra superior.
          </li>
        );
      case "local": {
        const { branch } = row;
        return (
          <LocalRow
            key={row.key}
            row={row}
            current={branch.current || branch.name === props.currentBranch}
            switching={state.branchKey === `switch:${branch.name}`}
            blocked={localBlocked}
            dropTarget={dropTarget === branch.name}
            context={rowContext}
          />
        );
      }
      case "remote-branch":
        return (
          <RemoteBranchRow key={row.key} row={row} switching={state.remoteKey === `remote-switch:${row.name}`} blocked={remoteBlocked} context={rowContext} />
        );
    }
  };

  if (!windowed) return props.rows.map(renderRow);
  return (
    <>
      <li ref={anchor} className="branch-spacer" aria-hidden="true" style={{ height: first * ROW_HEIGHT }} />
      {props.rows.slice(first, last).map(renderRow)}
      <li className="branch-spacer" aria-hidden="true" style={{ height: (props.rows.length - last) * ROW_HEIGHT }} />
    </>
  );
});
