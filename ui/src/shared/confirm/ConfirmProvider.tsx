import { IconAlertTriangle, IconInfoCircle, IconTrash, IconX } from "@tabler/icons-react";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { isTabKey } from "../focusTrap";
import {
  readConfirmationPreferences,
  writeConfirmationPreferences,
  type ConfirmationPreferences,
  type ConfirmCategory,
} from "./preferences";

export interface ConfirmRequest {
  title: string;
  description: string;
  consequence?: string;
  technicalDetail?: string;
  confirmLabel?: string;
  intent?: "danger" | "warning" | "info";
  preference?: ConfirmCategory;
}

export type ConfirmAction = (request: ConfirmRequest) => Promise<boolean>;

interface ConfirmContextValue {
  confirmAction: ConfirmAction;
  preferences: ConfirmationPreferences;
  setPreference: (category: ConfirmCategory, value: boolean) => void;
}

const ConfirmContext = createContext<ConfirmContextValue | null>(null);
/** Registers the element the dialog is drawn in (null: none). */
const LayerContext = createContext<((element: HTMLElement | null) => void) | null>(null);

/**
 * Where the confirmation dialog is drawn: placed inside the element that carries the interface
 * zoom, the dialog is zoomed with the rest of the interface. Without one, the provider draws it
 * where it stands.
 */
export function ConfirmLayer() {
  const register = useContext(LayerContext);
  return <div className="confirm-layer" ref={register} />;
}

export function useConfirmAction(): ConfirmAction {
  const context = useContext(ConfirmContext);
  if (!context) throw new Error("useConfirmAction debe usarse dentro de ConfirmProvider.");
  return context.confirmAction;
}

export function useConfirmationPreferences() {
  const context = useContext(ConfirmContext);
  if (!context) throw new Error("useConfirmationPreferences debe usarse dentro de ConfirmProvider.");
  return { preferences: context.preferences, setPreference: context.setPreference };
}

const FOCUSABLE =
  'button:not([disabled]), a[href], input:not([disabled]), textarea:not([disabled]), summary, [tabindex]:not([tabindex="-1"])';

interface Pending {
  request: ConfirmRequest;
  settle: (value: boolean) => void;
}

/** Offers `confirmAction` to the whole page and draws its one dialog. */
export function ConfirmProvider({ children }: { children: ReactNode }) {
  const [preferences, setPreferences] = useState<ConfirmationPreferences>(() => readConfirmationPreferences());
  const preferencesRef = useRef(preferences);
  preferencesRef.current = preferences;
  const [pending, setPending] = useState<Pending | null>(null);
  const pendingRef = useRef<Pending | null>(null);
  const returnFocus = useRef<HTMLElement | null>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const cancelButton = useRef<HTMLButtonElement>(null);
  const [layer, setLayer] = useState<HTMLElement | null>(null);

  const confirmAction = useCallback<ConfirmAction>((request) => {
    if (request.preference && !preferencesRef.current[request.preference]) {
      return Promise.resolve(true);
    }
    return new Promise<boolean>((resolve) => {
      pendingRef.current?.settle(false);
      if (!returnFocus.current && document.activeElement instanceof HTMLElement) {
        returnFocus.current = document.activeElement;
      }
      const next: Pending = {
        request,
        settle: (value) => {
          if (pendingRef.current === next) {
            pendingRef.current = null;
            setPending(null);
          }
          resolve(value);
        },
      };
      pendingRef.current = next;
      setPending(next);
    });
  }, []);

  const setPreference = useCallback((category: ConfirmCategory, value: boolean) => {
    setPreferences((current) => {
      const next = { ...current, [category]: value };
      writeConfirmationPreferences(next);
      return next;
    });
  }, []);

  useEffect(() => {
    if (pending) {
      const frame = requestAnimationFrame(() => cancelButton.current?.focus({ preventScroll: true }));
      return () => cancelAnimationFrame(frame);
    }
    const element = returnFocus.current;
    returnFocus.current = null;
    if (element) {
      const frame = requestAnimationFrame(() => {
        if (element.isConnected) element.focus();
      });
      return () => cancelAnimationFrame(frame);
    }
  }, [pending]);

  useEffect(() => {
    if (!pending) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        pending.settle(false);
        return;
      }
      if (!isTabKey(event) || !dialog.current) return;
      const items = Array.from(dialog.current.querySelectorAll<HTMLElement>(FOCUSABLE));
      if (items.length === 0) {
        event.preventDefault();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      if (!dialog.current.contains(active)) {
        event.preventDefault();
        first.focus();
      } else if (event.shiftKey && active === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && active === last) {
        event.preventDefault();
        first.focus();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [pending]);

  const value = useMemo(() => ({ confirmAction, preferences, setPreference }), [confirmAction, preferences, setPreference]);
  const request = pending?.request;
  const intent = request?.intent ?? "warning";

  const drawn = pending && request && (
    <div
      className="confirm-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) pending.settle(false);
      }}
    >
      <div
        ref={dialog}
        className={`confirm-dialog is-${intent}`}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="confirm-dialog-title"
        aria-describedby="confirm-dialog-description"
      >
        <header className="confirm-header">
          <span className="confirm-icon" aria-hidden="true">
            {intent === "danger" ? <IconTrash size={20} /> : intent === "info" ? <IconInfoCircle size={20} /> : <IconAlertTriangle size={20} />}
          </span>
          <div>
            <p className="settings-eyebrow">Confirmación</p>
            <h2 id="confirm-dialog-title">{request.title}</h2>
          </div>
          <button type="button" className="icon-button" aria-label="Cancelar" onClick={() => pending.settle(false)}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="confirm-body">
          <p id="confirm-dialog-description">{request.description}</p>
          {request.consequence && (
            <p className="confirm-consequence">
              <strong>Qué ocurrirá</strong> {request.consequence}
            </p>
          )}
          {request.technicalDetail && (
            <details className="confirm-details">
              <summary>Ver detalles</summary>
              <pre>{request.technicalDetail}</pre>
            </details>
          )}
        </div>
        <footer className="confirm-footer">
          <button type="button" ref={cancelButton} onClick={() => pending.settle(false)}>
            Cancelar
          </button>
          <button type="button" className={`confirm-accept is-${intent}`} onClick={() => pending.settle(true)}>
            {request.confirmLabel ?? "Confirmar"}
          </button>
        </footer>
      </div>
    </div>
  );

  return (
    <ConfirmContext.Provider value={value}>
      <LayerContext.Provider value={setLayer}>
        {children}
        {drawn && (layer ? createPortal(drawn, layer) : drawn)}
      </LayerContext.Provider>
    </ConfirmContext.Provider>
  );
}
