import { IconChevronLeft, IconChevronRight, IconFolder, IconPlus, IconX } from "@tabler/icons-react";
import { useRef, useState } from "react";
import { MAX_TABS, type RepositoryTab } from "../shared/repository";
import { useTabOverflow } from "./useTabOverflow";

export const DRAG_THRESHOLD = 8;

export interface TabStripProps {
  tabs: readonly RepositoryTab[];
  activeRoot: string | null;
  switching: boolean;
  newTabDisabled: boolean;
  onSwitch: (tab: RepositoryTab) => void;
  onClose: (tab: RepositoryTab) => void;
  onNewTab: () => void;
  onMove: (sourceRoot: string, targetRoot: string, position: "before" | "after") => void;
  onMenu: (tab: RepositoryTab, x: number, y: number) => void;
}

interface DragState {
  root: string;
  pointerId: number;
  startX: number;
  startY: number;
  dragging: boolean;
  target: string | null;
  position: "before" | "after" | null;
}

/** The open repositories in the top bar: switch, close, reorder by dragging. */
export function TabStrip(props: TabStripProps) {
  const { tabs, activeRoot, switching } = props;
  const strip = useRef<HTMLDivElement>(null);
  const drag = useRef<DragState | null>(null);
  const suppressClick = useRef(false);
  const [draggedRoot, setDraggedRoot] = useState<string | null>(null);

  const overflow = useTabOverflow(strip, activeRoot, tabs.length);

  const endDrag = () => {
    drag.current = null;
    setDraggedRoot(null);
  };

  const full = tabs.length >= MAX_TABS;
  return (
    <div
      className="tab-strip-wrap"
      data-overflow-start={overflow.start ? "" : undefined}
      data-overflow-end={overflow.end ? "" : undefined}
    >
      {(overflow.start || overflow.end) && (
        <button type="button" className="tab-scroll" aria-label="Ver pestañas anteriores" title="Ver pestañas anteriores" disabled={!overflow.start} onClick={() => overflow.scroll(-1)}>
          <IconChevronLeft size={15} aria-hidden="true" />
        </button>
      )}
      <div className="tab-strip" role="tablist" aria-label="Repositorios abiertos" ref={strip} onScroll={overflow.measure}>
        {tabs.map((tab) => {
          const active = tab.root === activeRoot;
          const isNew = tab.kind === "new";
          return (
            <div
              key={tab.root}
              data-tab-root={tab.root}
              className={`repo-tab${active ? " is-active" : ""}${draggedRoot === tab.root ? " is-dragging" : ""}${isNew ? " is-new" : ""}`}
              title={`${isNew ? "Nueva pestaña" : tab.root} · Mantén presionado y arrastra para reordenar`}
              onContextMenu={(event) => {
                event.preventDefault();
                if (!isNew) props.onMenu(tab, event.clientX, event.clientY);
              }}
            >
              <button
                type="button"
                role="tab"
                aria-selected={active}
                className="repo-tab-main"
                disabled={switching}
                onPointerDown={(event) => {
                  if (event.button !== 0) return;
                  drag.current = {
                    root: tab.root,
                    pointerId: event.pointerId,
                    startX: event.clientX,
                    startY: event.clientY,
                    dragging: false,
                    target: null,
                    position: null,
                  };
                }}
                onPointerMove={(event) => {
                  const state = drag.current;
                  if (!state || state.pointerId !== event.pointerId) return;
                  if (!state.dragging) {
                    if (Math.hypot(event.clientX - state.startX, event.clientY - state.startY) < DRAG_THRESHOLD) return;
                    state.dragging = true;
                    event.currentTarget.setPointerCapture?.(event.pointerId);
                    setDraggedRoot(state.root);
                  }
                  const under = document
                    .elementsFromPoint?.(event.clientX, event.clientY)
                    .map((element) => element.closest<HTMLElement>("[data-tab-root]"))
                    .find((element) => element && element.dataset.tabRoot !== state.root);
                  if (!under) {
                    state.target = null;
                    state.position = null;
                    return;
                  }
                  const box = under.getBoundingClientRect();
                  const position = event.clientX >= box.left + box.width / 2 ? "after" : "before";
                  const target = under.dataset.tabRoot ?? null;
                  if (target && (target !== state.target || position !== state.position)) {
                    state.target = target;
                    state.position = position;
                    props.onMove(state.root, target, position);
                  }
                }}
                onPointerUp={(event) => {
                  const state = drag.current;
                  if (!state || state.pointerId !== event.pointerId) return;
                  suppressClick.current = true;
                  const wasDrag = state.dragging;
                  endDrag();
                  if (!wasDrag && event.button === 0) props.onSwitch(tab);
                }}
                onPointerCancel={endDrag}
                onLostPointerCapture={() => drag.current?.dragging && endDrag()}
                onClick={() => {
                  if (suppressClick.current) {
                    suppressClick.current = false;
                    return;
                  }
                  props.onSwitch(tab);
                }}
              >
                {isNew ? <IconPlus size={15} aria-hidden="true" /> : <IconFolder size={15} aria-hidden="true" />}
                <span className="repo-tab-name">{tab.name}</span>
                {!isNew && tab.branch && <span className="repo-tab-branch">{tab.branch}</span>}
              </button>
              <button type="button" className="repo-tab-close" aria-label={`Cerrar ${tab.name}`} onClick={() => props.onClose(tab)}>
                <IconX size={13} aria-hidden="true" />
              </button>
            </div>
          );
        })}
      </div>
      {(overflow.start || overflow.end) && (
        <button type="button" className="tab-scroll" aria-label="Ver pestañas siguientes" title="Ver pestañas siguientes" disabled={!overflow.end} onClick={() => overflow.scroll(1)}>
          <IconChevronRight size={15} aria-hidden="true" />
        </button>
      )}
      <button
        type="button"
        className="tab-new"
        aria-label="Nueva pestaña"
        title={full ? `Máximo ${MAX_TABS} pestañas abiertas; cierra una para abrir otra` : "Abrir un repositorio en una nueva pestaña"}
        disabled={props.newTabDisabled || switching || full}
        onClick={props.onNewTab}
      >
        <IconPlus size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
