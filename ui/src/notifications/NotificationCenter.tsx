import { IconAlertTriangle, IconBell, IconCheck, IconDots, IconInfoCircle, IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState } from "react";
import { centreSections, entryAge, entryContext, type NotificationEntry } from "./centre";

export interface NotificationCenterProps {
  entries: readonly NotificationEntry[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onMarkRead: (id: string) => void;
  onMarkAllRead: () => void;
  onDismiss: (id: string) => void;
  onClearHistory: () => void;
  onRunAction: (entry: NotificationEntry) => void;
}

function EntryIcon({ type }: { type: NotificationEntry["type"] }) {
  if (type === "error" || type === "warning") return <IconAlertTriangle size={16} aria-hidden="true" />;
  if (type === "success") return <IconCheck size={16} aria-hidden="true" />;
  return <IconInfoCircle size={16} aria-hidden="true" />;
}

function technicalText(entry: NotificationEntry): string {
  return [entry.details, entry.command ? `Comando: ${entry.command}` : undefined].filter(Boolean).join("\n\n");
}

function DetailsDialog({
  entry,
  onClose,
  onRun,
}: {
  entry: NotificationEntry;
  onClose: () => void;
  onRun: () => void;
}) {
  const [copied, setCopied] = useState(false);
  const technical = technicalText(entry);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 1400);
    return () => clearTimeout(timer);
  }, [copied]);
  const facts: [string, string | undefined][] = [
    ["Fecha", new Intl.DateTimeFormat("es", { dateStyle: "medium", timeStyle: "short" }).format(new Date(entry.occurredAt))],
    ["Repositorio", entry.repositoryName ?? entry.repositoryPath],
    ["Rama", entry.branch],
    ["Remoto", entry.remote],
    ["Operación", entry.operation],
  ];
  return (
    <div className="notification-details-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div className="notification-details" role="dialog" aria-modal="true" aria-labelledby="notification-details-title">
        <header>
          <div>
            <p className="settings-eyebrow">Detalle de notificación</p>
            <h2 id="notification-details-title">{entry.title}</h2>
          </div>
          <button type="button" className="icon-button" aria-label="Cerrar detalles" title="Cerrar detalles" onClick={onClose}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        {entry.message && <p>{entry.message}</p>}
        <dl className="notification-facts">
          {facts
            .filter((fact): fact is [string, string] => !!fact[1])
            .map(([label, value]) => (
              <div key={label}>
                <dt>{label}</dt>
                <dd>{value}</dd>
              </div>
            ))}
        </dl>
        {technical && (
          <details className="notification-technical">
            <summary>Información técnica</summary>
            <pre>{technical}</pre>
          </details>
        )}
        <footer>
          {entry.action && entry.action.kind !== "details" && (
            <button type="button" className="button-primary" onClick={onRun}>
              {entry.action.label}
            </button>
          )}
          {technical && (
            <button
              type="button"
              onClick={() => {
                navigator.clipboard?.writeText(technical).then(
                  () => setCopied(true),
                  () => undefined,
                );
              }}
            >
              {copied ? "Copiado" : "Copiar detalles"}
            </button>
          )}
          <button type="button" onClick={onClose}>
            Cerrar
          </button>
        </footer>
      </div>
    </div>
  );
}

/** The bell in the top bar, its pop-over with the history, and the details dialog. */
export function NotificationCenter(props: NotificationCenterProps) {
  const { entries, open, onOpenChange, onMarkRead, onMarkAllRead, onDismiss, onClearHistory, onRunAction } = props;
  const [menuOpen, setMenuOpen] = useState(false);
  const [detailsId, setDetailsId] = useState<string | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const { attention, recent, badge } = centreSections(entries);
  const details = detailsId ? entries.find((entry) => entry.id === detailsId) : undefined;
  const now = Date.now();

  useEffect(() => {
    if (!open) {
      setDetailsId(null);
      setMenuOpen(false);
      return;
    }
    const onPress = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) onOpenChange(false);
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [open, onOpenChange]);

  const openDetails = (entry: NotificationEntry) => {
    onMarkRead(entry.id);
    setDetailsId(entry.id);
  };

  const runAction = (entry: NotificationEntry) => {
    onMarkRead(entry.id);
    if (!entry.action || entry.action.kind === "details") {
      setDetailsId(entry.id);
      return;
    }
    onRunAction(entry);
  };

  const section = (title: string, list: NotificationEntry[]) =>
    list.length > 0 && (
      <section className="notification-section" aria-label={title}>
        <h3>
          {title} <span>{list.length}</span>
        </h3>
        <ul>
          {list.map((entry) => (
            <li key={entry.id} className={`notification-item is-${entry.type}${entry.status === "unread" ? " is-unread" : ""}`}>
              <button type="button" className="notification-item-main" onClick={() => openDetails(entry)}>
                <span className="notification-item-icon">
                  <EntryIcon type={entry.type} />
                </span>
                <span className="notification-item-text">
                  <strong>
                    {entry.title}
                    {entry.status === "unread" && <span className="notification-dot" aria-label="No leída" role="img" />}
                  </strong>
                  {entry.message && <span>{entry.message}</span>}
                  <small>
                    {entryContext(entry)} · {entryAge(entry.occurredAt, now)}
                  </small>
                </span>
              </button>
              <span className="notification-item-actions">
                {(entry.action || entry.details) && (
                  <button type="button" className="notification-item-action" onClick={() => runAction(entry)}>
                    {entry.action?.label ?? "Ver detalles"}
                  </button>
                )}
                {entry.status === "unread" && (
                  <button type="button" className="icon-button" aria-label="Marcar como leída" title="Marcar como leída" onClick={() => onMarkRead(entry.id)}>
                    <IconCheck size={14} aria-hidden="true" />
                  </button>
                )}
                <button type="button" className="icon-button" aria-label="Descartar notificación" title="Descartar" onClick={() => onDismiss(entry.id)}>
                  <IconX size={14} aria-hidden="true" />
                </button>
              </span>
            </li>
          ))}
        </ul>
      </section>
    );

  return (
    <div className="notification-center" ref={root}>
      <button
        type="button"
        className={`topbar-icon-button${open ? " is-active" : ""}`}
        title="Notificaciones"
        aria-label={badge > 0 ? `Notificaciones, ${badge} pendientes` : "Notificaciones"}
        aria-expanded={open}
        onClick={() => onOpenChange(!open)}
      >
        <IconBell size={18} aria-hidden="true" />
        {badge > 0 && <span className="notification-badge">{badge > 99 ? "99+" : badge}</span>}
      </button>
      {open && (
        <div className="notification-popover" role="dialog" aria-label="Notificaciones">
          <header className="notification-popover-header">
            <div>
              <p className="settings-eyebrow">Actividad local</p>
              <h2>Notificaciones</h2>
            </div>
            <div className="notification-popover-tools">
              <button
                type="button"
                className="icon-button"
                aria-label="Más acciones de notificaciones"
                title="Más acciones"
                aria-haspopup="menu"
                aria-expanded={menuOpen}
                onClick={() => setMenuOpen((value) => !value)}
              >
                <IconDots size={16} aria-hidden="true" />
              </button>
              {menuOpen && (
                <div className="notification-menu" role="menu">
                  <button type="button" role="menuitem" onClick={() => { onMarkAllRead(); setMenuOpen(false); }}>
                    Marcar todo como leído
                  </button>
                  <button type="button" role="menuitem" onClick={() => { onClearHistory(); setMenuOpen(false); }}>
                    Limpiar historial
                  </button>
                </div>
              )}
              <button type="button" className="icon-button" aria-label="Cerrar notificaciones" title="Cerrar" onClick={() => onOpenChange(false)}>
                <IconX size={16} aria-hidden="true" />
              </button>
            </div>
          </header>
          <div className="notification-popover-body">
            {attention.length + recent.length === 0 ? (
              <div className="notification-empty">
                <strong>Todo en orden.</strong>
                <span>No hay notificaciones pendientes.</span>
              </div>
            ) : (
              <>
                {section("REQUIEREN ATENCIÓN", attention)}
                {section("RECIENTES", recent)}
              </>
            )}
          </div>
          {details && (
            <DetailsDialog
              entry={details}
              onClose={() => setDetailsId(null)}
              onRun={() => {
                onMarkRead(details.id);
                setDetailsId(null);
                onRunAction(details);
              }}
            />
          )}
        </div>
      )}
    </div>
  );
}
