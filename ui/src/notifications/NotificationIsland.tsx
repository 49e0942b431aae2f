import { IconAlertTriangle, IconCheck, IconInfoCircle, IconRefresh, IconX } from "@tabler/icons-react";
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import type { Toast, ToastStore } from "./toastStore";
import { useToastPlace } from "./toastPlace";

const LEAVE_MS = 180;
const REGION_CLASS = "toast-region";

function ToastIcon({ type }: { type: Toast["type"] }) {
  switch (type) {
    case "success":
      return <IconCheck size={18} aria-hidden="true" />;
    case "info":
      return <IconInfoCircle size={18} aria-hidden="true" />;
    case "progress":
      return <IconRefresh size={18} aria-hidden="true" className="toast-spin" />;
    default:
      return <IconAlertTriangle size={18} aria-hidden="true" />;
  }
}

/**
 * Git's own text under the card's sentence, folded behind "Ver detalles". Unfolded, the card
 * stays until it is closed, and the text is drawn only then (so the card's place is measured again).
 */
function ToastDetails({ text, onToggle }: { text: string; onToggle: (unfolded: boolean) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <details
      className="toast-details"
      onToggle={(event) => {
        const unfolded = event.currentTarget.open;
        setOpen(unfolded);
        onToggle(unfolded);
      }}
    >
      <summary>Ver detalles</summary>
      {open && <pre>{text}</pre>}
    </details>
  );
}

function sizeOf(toast: Toast): "expanded" | "normal" | "compact" {
  if (toast.type === "progress" || toast.type === "error" || toast.action) return "expanded";
  return toast.message ? "normal" : "compact";
}

export interface NotificationIslandProps {
  store: ToastStore;
  /** Progress toasts stay hidden while another progress display is on screen. */
  hideProgress: boolean;
  /** The conflict editor is open: a card offering to open it waits until it closes. */
  conflictEditorOpen?: boolean;
}

const opensConflictEditor = (toast: Toast) => toast.action?.opensConflictEditor === true;

/**
 * The single toast card, in the bottom corner above the status bar, where it covers none of the
 * top bar's or the command bar's controls, else across a band of its own above the status bar;
 * while a modal dialog is open, where it covers none of the dialog's heading and controls, or out
 * of sight until such a place clears (toastPlace.ts). Only the card takes the pointer; its region
 * lets every click through. A card offering to open the conflict editor waits in the queue while
 * the editor is open.
 */
export function NotificationIsland({ store, hideProgress, conflictEditorOpen = false }: NotificationIslandProps) {
  // Before the page is painted, so that the card never shows over the editor for a frame.
  useLayoutEffect(() => {
    store.holdBack(conflictEditorOpen ? opensConflictEditor : null);
  }, [store, conflictEditorOpen]);
  const shown = useSyncExternalStore(
    (listener) => store.subscribe(listener),
    () => store.current(),
  );
  const [leaving, setLeaving] = useState<Toast | null>(null);
  const [last, setLast] = useState<Toast | null>(null);
  // The card whose details the user unfolded: it keeps its whole text where a card would otherwise
  // show its title line alone (the text the user asked for, until the card is closed or folded).
  const [unfolded, setUnfolded] = useState<number | null>(null);

  if (shown !== last) {
    if (!shown && last) setLeaving(last);
    if (shown) setLeaving(null);
    setLast(shown);
  }

  useEffect(() => {
    if (!leaving) return;
    const timer = setTimeout(() => setLeaving(null), LEAVE_MS);
    return () => clearTimeout(timer);
  }, [leaving]);

  const toast = shown ?? leaving;
  const hidden = !toast || (toast.type === "progress" && hideProgress);
  const card = useRef<HTMLDivElement>(null);
  // A card that stays until it is dismissed may take room of its own in the workspace.
  const stays = !hidden && toast.persistent && toast.type !== "progress";
  const { place, titleOnly, held, docked, width } = useToastPlace(card, hidden ? null : String(toast.id), stays);
  // A card held out of sight does not run out unseen: its timer waits until it shows.
  const heldId = held && shown ? shown.id : null;
  useEffect(() => {
    if (heldId === null) return;
    store.pause(heldId);
    return () => store.resume(heldId);
  }, [store, heldId, shown]);
  if (hidden) {
    return <div className={`${REGION_CLASS} is-bottom-end`} />;
  }
  const isError = toast.type === "error";
  // A card with something to press or unfold waits while the pointer or the focus is on it.
  const pauses = toast.action !== undefined || toast.details !== undefined;
  const titleLineOnly = titleOnly && unfolded !== toast.id;
  return (
    <div className={`${REGION_CLASS} is-${place}${docked ? " is-docked" : ""}`}>
      <div
        ref={card}
        key={toast.id}
        className={`toast-card is-${toast.type} is-${sizeOf(toast)}${toast.whole ? " is-whole" : ""}${toast.action ? " has-action" : ""}${titleLineOnly ? " is-title-only" : ""}${held ? " is-held" : ""}${shown ? "" : " is-leaving"}`}
        style={titleLineOnly && width !== undefined ? { width: `${width}px` } : undefined}
        role={isError ? "alert" : "status"}
        aria-live={isError ? "assertive" : "polite"}
        onPointerEnter={pauses ? () => store.pause(toast.id) : undefined}
        onPointerLeave={pauses ? () => store.resume(toast.id) : undefined}
        onFocus={pauses ? () => store.pause(toast.id) : undefined}
        onBlur={
          pauses
            ? (event) => {
                if (!event.currentTarget.contains(event.relatedTarget as Node | null)) store.resume(toast.id);
              }
            : undefined
        }
      >
        <span className="toast-icon">
          <ToastIcon type={toast.type} />
        </span>
        <div className="toast-body">
          <p className="toast-title">
            {toast.title}
            {toast.repeatCount > 1 && <span className="toast-repeat">{toast.repeatCount}×</span>}
          </p>
          {toast.message && (
            <p className="toast-message" title={toast.message}>
              {toast.message}
            </p>
          )}
          {toast.details && (
            <ToastDetails
              text={toast.details}
              onToggle={(open) => {
                setUnfolded(open ? toast.id : null);
                if (open) store.update(toast.id, { persistent: true });
              }}
            />
          )}
        </div>
        {toast.action && (
          <button
            type="button"
            className="toast-action"
            aria-label={toast.action.ariaLabel ?? toast.action.label}
            onClick={async () => {
              try {
                await toast.action?.run();
              } catch {
                // The toast goes away whatever its action did.
              } finally {
                store.dismiss(toast.id);
              }
            }}
          >
            {toast.action.label}
          </button>
        )}
        {toast.type !== "progress" && (
          <button
            type="button"
            className="toast-close"
            aria-label="Cerrar notificación"
            title="Cerrar"
            onClick={() => store.dismiss(toast.id)}
          >
            <IconX size={14} aria-hidden="true" />
          </button>
        )}
      </div>
    </div>
  );
}
