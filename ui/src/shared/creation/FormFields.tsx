// Fields and blocks the provider creation forms share: a text field with its hint or error,
// the description with its character count, a labelled searchable list, a check option,
// the failure alert, the failed-options block and the form frame with its two buttons.

import { IconRefresh } from "@tabler/icons-react";
import type { FormEvent, ReactNode } from "react";
import { useIntoView } from "../dialogFailure";
import { SearchableSelect, type SelectOption } from "./SearchableSelect";

/** A text input with its label and one line below it: the hint, or the error when invalid. */
export function TextField(props: {
  id: string;
  label: ReactNode;
  value: string;
  onChange(value: string): void;
  maxLength: number;
  disabled: boolean;
  invalid: boolean;
  hint: string;
  error: string;
  placeholder?: string;
  /** Names, slugs and branches: no completion and no spelling marks. */
  verbatim?: boolean;
  /** Added to the field's own class. */
  className?: string;
  children?: ReactNode;
}) {
  const hintId = `${props.id}-hint`;
  return (
    <div className={`clone-dialog-field${props.className ? ` ${props.className}` : ""}${props.invalid ? " has-error" : ""}`}>
      <label htmlFor={props.id}>{props.label}</label>
      <input
        id={props.id}
        type="text"
        value={props.value}
        placeholder={props.placeholder}
        maxLength={props.maxLength}
        autoComplete={props.verbatim ? "off" : undefined}
        spellCheck={props.verbatim ? false : undefined}
        disabled={props.disabled}
        aria-invalid={props.invalid}
        aria-describedby={hintId}
        onChange={(event) => props.onChange(event.target.value)}
      />
      <p id={hintId} className={props.invalid ? "clone-dialog-field-error" : "clone-dialog-field-hint"}>
        {props.invalid ? props.error : props.hint}
      </p>
      {props.children}
    </div>
  );
}

/** The optional description, with how many characters it holds out of the limit. */
export function DescriptionField(props: { id: string; value: string; count: number; limit: number; onChange(value: string): void; disabled: boolean }) {
  const countId = `${props.id}-count`;
  return (
    <div className="clone-dialog-field">
      <label htmlFor={props.id}>
        Descripción <small>(opcional)</small>
      </label>
      <input
        id={props.id}
        type="text"
        value={props.value}
        placeholder="¿De qué trata este proyecto?"
        maxLength={props.limit}
        disabled={props.disabled}
        aria-describedby={countId}
        onChange={(event) => props.onChange(event.target.value)}
      />
      <p id={countId} className="clone-dialog-field-hint">
        {props.count}/{props.limit} caracteres
      </p>
    </div>
  );
}

/** A searchable list with its visible label and an optional hint below. */
export function SelectField(props: {
  id: string;
  label: string;
  /** Accessible name of the list's button. */
  listLabel: string;
  searchPlaceholder: string;
  emptyMessage: string;
  options: readonly SelectOption[];
  value: string;
  disabled: boolean;
  onChange(value: string): void;
  hint?: ReactNode;
}) {
  return (
    <div className="clone-dialog-field">
      <label htmlFor={props.id}>{props.label}</label>
      <SearchableSelect
        id={props.id}
        label={props.listLabel}
        searchPlaceholder={props.searchPlaceholder}
        emptyMessage={props.emptyMessage}
        options={props.options}
        value={props.value}
        disabled={props.disabled}
        onChange={props.onChange}
      />
      {props.hint !== undefined ? <p className="clone-dialog-field-hint">{props.hint}</p> : null}
    </div>
  );
}

/** A checkbox with its title and a short explanation. */
export function CheckOption(props: { checked: boolean; disabled: boolean; onChange(checked: boolean): void; title: string; detail: string }) {
  return (
    <label className="remote-create-check">
      <input type="checkbox" checked={props.checked} disabled={props.disabled} onChange={(event) => props.onChange(event.target.checked)} />
      <span>
        {props.title}
        <small>{props.detail}</small>
      </span>
    </label>
  );
}

/** Whether the remote repository starts with a README. */
export function ReadmeField(props: { checked: boolean; disabled: boolean; onChange(checked: boolean): void; detail: string }) {
  return (
    <div className="clone-dialog-field">
      <span className="remote-create-label">Inicialización</span>
      <CheckOption checked={props.checked} disabled={props.disabled} onChange={props.onChange} title="Crear README" detail={props.detail} />
    </div>
  );
}

/** A failure announced at once: a title and the provider's explanation, brought into the form's sight. */
export function CreationAlert({ title, message }: { title: string; message: string }) {
  const alert = useIntoView<HTMLDivElement>(`${title}\n${message}`);
  return (
    <div ref={alert} className="remote-create-alert" role="alert">
      <strong>{title}</strong>
      <p>{message}</p>
    </div>
  );
}

/** The provider's lists and templates could not be loaded: why, and another attempt. */
export function OptionsFailure(props: { title: string; message: string; disabled: boolean; onRetry(): void }) {
  return (
    <div className="remote-create-options-error" role="alert">
      <strong>{props.title}</strong>
      <p>{props.message}</p>
      <button type="button" disabled={props.disabled} onClick={props.onRetry}>
        Reintentar
      </button>
    </div>
  );
}

/** The frame of a creation form: its fields, then Cancelar and the submit button. */
export function CreationForm(props: {
  onSubmit(event: FormEvent<HTMLFormElement>): void;
  children: ReactNode;
  locked: boolean;
  onClose(): void;
  canSubmit: boolean;
  submitLabel: ReactNode;
}) {
  return (
    <form className="clone-dialog-form remote-create-form" noValidate onSubmit={props.onSubmit}>
      <div className="clone-dialog-content remote-create-content">{props.children}</div>
      <div className="clone-dialog-actions">
        <button type="button" disabled={props.locked} onClick={props.onClose}>
          Cancelar
        </button>
        <button type="submit" className="is-primary" disabled={!props.canSubmit}>
          {props.submitLabel}
        </button>
      </div>
    </form>
  );
}

/** The optional initial files: a .gitignore template and a licence, each from a searchable list. */
export function InitialFilesFields(props: {
  /** Prefix of the two lists' ids, e.g. "github-create". */
  idPrefix: string;
  gitignore: { listLabel: string; options: readonly SelectOption[]; value: string; onChange(value: string): void; hint: string };
  license: { listLabel: string; options: readonly SelectOption[]; value: string; onChange(value: string): void; hint: string };
  disabled: boolean;
}) {
  const { gitignore, license } = props;
  return (
    <fieldset className="remote-create-template-grid" aria-label="Archivos iniciales opcionales">
      <SelectField
        id={`${props.idPrefix}-gitignore`}
        label="Plantilla .gitignore"
        listLabel={gitignore.listLabel}
        searchPlaceholder="Buscar plantilla .gitignore…"
        emptyMessage="No hay plantillas que coincidan."
        options={gitignore.options}
        value={gitignore.value}
        disabled={props.disabled}
        onChange={gitignore.onChange}
        hint={gitignore.hint}
      />
      <SelectField
        id={`${props.idPrefix}-license`}
        label="Licencia"
        listLabel={license.listLabel}
        searchPlaceholder="Buscar licencia…"
        emptyMessage="No hay licencias que coincidan."
        options={license.options}
        value={license.value}
        disabled={props.disabled}
        onChange={license.onChange}
        hint={license.hint}
      />
    </fieldset>
  );
}

/** The submit button's text while the provider creates the repository. */
export function CreatingLabel({ provider }: { provider: string }) {
  return (
    <>
      <IconRefresh size={14} className="remote-create-spin" aria-hidden="true" /> {`Creando en ${provider}…`}
    </>
  );
}
