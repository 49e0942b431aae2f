// Pieces the provider panels of the repository-creation dialog are built from: the account
// line, the visibility switch, the completion choice, the destination folder, the state views
// and the block that offers to clone again after a failed clone.

import { IconAlertTriangle, IconRefresh } from "@tabler/icons-react";
import type { ReactNode } from "react";
import "./creation.css";
import { CreationAlert } from "./FormFields";

export function AccountLine(props: {
  avatarUrl: string | null;
  avatarFailed: boolean;
  onAvatarError(): void;
  /** The provider's icon, shown without a picture. */
  icon: ReactNode;
  handle: string;
  place: ReactNode;
}) {
  return (
    <div className="remote-create-account">
      {props.avatarUrl && !props.avatarFailed ? (
        <img src={props.avatarUrl} alt="" width={32} height={32} referrerPolicy="no-referrer" onError={props.onAvatarError} />
      ) : (
        <span className="remote-create-account-icon">{props.icon}</span>
      )}
      <div className="remote-create-account-text">
        <strong>{props.handle}</strong>
        <span>{props.place}</span>
      </div>
      <span className="remote-create-connected">
        <span className="remote-create-dot" aria-hidden="true" />
        Conectado
      </span>
    </div>
  );
}

export function VisibilitySwitch(props: {
  isPublic: boolean;
  onChange(isPublic: boolean): void;
  /** Accessible name of the switch. */
  switchLabel: string;
  hint: string;
  hintId: string;
  disabled: boolean;
}) {
  return (
    <div className="remote-create-visibility">
      <span className="remote-create-label">Visibilidad</span>
      <div className="remote-create-switch-row">
        <span>Privado</span>
        <button
          type="button"
          role="switch"
          className={`remote-create-switch${props.isPublic ? " is-on" : ""}`}
          aria-checked={props.isPublic}
          aria-label={props.switchLabel}
          aria-describedby={props.hintId}
          disabled={props.disabled}
          onClick={() => props.onChange(!props.isPublic)}
        >
          <span aria-hidden="true" />
        </button>
        <span>Público</span>
      </div>
      <p id={props.hintId} className="clone-dialog-field-hint">
        {props.hint}
      </p>
    </div>
  );
}

export interface CompletionTexts {
  only: string;
  onlyDetail: string;
  open: string;
  openDetail: string;
}

export function CompletionChoice(props: { name: string; openAfter: boolean; onChange(openAfter: boolean): void; texts: CompletionTexts; disabled: boolean }) {
  const { texts } = props;
  return (
    <fieldset className="remote-create-completion" disabled={props.disabled}>
      <legend>Al terminar</legend>
      <label>
        <input type="radio" name={props.name} checked={!props.openAfter} onChange={() => props.onChange(false)} />
        <span>
          <strong>{texts.only}</strong>
          <small>{texts.onlyDetail}</small>
        </span>
      </label>
      <label>
        <input type="radio" name={props.name} checked={props.openAfter} onChange={() => props.onChange(true)} />
        <span>
          <strong>{texts.open}</strong>
          <small>{texts.openDetail}</small>
        </span>
      </label>
    </fieldset>
  );
}

export function DestinationField(props: {
  id: string;
  value: string;
  onChange(value: string): void;
  onBrowse(): void;
  browsing: boolean;
  disabled: boolean;
  hint?: string;
  hintId?: string;
}) {
  return (
    <div className="remote-create-destination">
      <label htmlFor={props.id}>Carpeta de destino</label>
      <div className="remote-create-destination-row">
        <input
          id={props.id}
          type="text"
          value={props.value}
          autoComplete="off"
          spellCheck={false}
          disabled={props.disabled || props.browsing}
          aria-describedby={props.hint ? props.hintId : undefined}
          onChange={(event) => props.onChange(event.target.value)}
        />
        <button type="button" disabled={props.disabled || props.browsing} onClick={props.onBrowse}>
          {props.browsing ? "Abriendo…" : "Examinar"}
        </button>
      </div>
      {props.hint ? (
        <p id={props.hintId} className="clone-dialog-field-hint">
          {props.hint}
        </p>
      ) : null}
    </div>
  );
}

/** A whole-panel state: checking, a failed check, or the way to connect an account. */
export function StateView(props: { icon: ReactNode; title?: string; children?: ReactNode; action?: ReactNode; error?: boolean; status?: boolean }) {
  return (
    <div className={`remote-create-state${props.error ? " remote-create-state-error" : ""}`} role={props.status ? "status" : undefined}>
      <span className="remote-create-state-icon">{props.icon}</span>
      {props.title ? <strong>{props.title}</strong> : null}
      {props.children}
      {props.action}
    </div>
  );
}

export function LoadingIcon() {
  return <IconRefresh size={20} className="remote-create-spin" aria-hidden="true" />;
}

export function AlertIcon() {
  return <IconAlertTriangle size={20} aria-hidden="true" />;
}

/** After a failed clone of a created repository: the folder, the failure and another attempt. */
export function CloneNextStep(props: {
  title: string;
  text: string;
  destinationId: string;
  destination: string;
  onDestination(value: string): void;
  onBrowse(): void;
  browsing: boolean;
  busy: boolean;
  cloneError: string;
  /** The clone runs again. */
  retrying: boolean;
  onDone(): void;
  onRetry(): void;
}) {
  return (
    <div className="remote-create-clone-next-step">
      <strong>{props.title}</strong>
      <p>{props.text}</p>
      <DestinationField
        id={props.destinationId}
        value={props.destination}
        onChange={props.onDestination}
        onBrowse={props.onBrowse}
        browsing={props.browsing}
        disabled={props.busy}
      />
      <CreationAlert title="No se pudo clonar." message={props.cloneError} />
      <div className="remote-create-result-actions">
        <button type="button" disabled={props.busy} onClick={props.onDone}>
          Listo
        </button>
        <button type="button" className="is-primary" disabled={props.destination.trim() === "" || props.busy || props.browsing} onClick={props.onRetry}>
          {props.retrying ? (
            <>
              <IconRefresh size={14} className="remote-create-spin" aria-hidden="true" /> Clonando…
            </>
          ) : (
            "Reintentar y abrir"
          )}
        </button>
      </div>
    </div>
  );
}
