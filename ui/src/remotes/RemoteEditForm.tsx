// Editing one remote in place: its name and its two URLs.

import { useState } from "react";
import { useIntoView } from "../shared/dialogFailure";
import type { GitRemote } from "../shared/repository";
import { canSaveEdit, editHints, editPayload, initialEditFields, type EditFields } from "./remoteForm";
import type { RemoteUpdatePayload } from "./useRemoteFlows";

export interface RemoteEditFormProps {
  remote: GitRemote;
  remotes: readonly GitRemote[];
  /** A synchronisation runs. */
  syncRunning: boolean;
  /** Saves; answers the failure's text, or null on success. */
  onSave: (change: RemoteUpdatePayload) => Promise<string | null>;
  onCancel: () => void;
}

export function RemoteEditForm({ remote, remotes, syncRunning, onSave, onCancel }: RemoteEditFormProps) {
  const [fields, setFields] = useState<EditFields>(() => initialEditFields(remote));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Under the fields, in a manager that scrolls: brought into sight as it comes.
  const errorLine = useIntoView<HTMLParagraphElement>(error);
  const hints = editHints(remotes, remote, fields);
  const enabled = canSaveEdit(remotes, remote, fields, saving || syncRunning);
  const field = (key: keyof EditFields) => ({
    value: fields[key],
    disabled: saving,
    onChange: (event: { target: { value: string } }) => setFields((current) => ({ ...current, [key]: event.target.value })),
  });
  const id = `remote-edit-${remote.name}`;

  const save = async () => {
    if (!enabled) return;
    setSaving(true);
    setError(null);
    const failure = await onSave(editPayload(remote, fields));
    // On success the form is closed by its manager.
    if (failure !== null) {
      setError(failure || "No se pudo actualizar el remoto.");
      setSaving(false);
    }
  };

  return (
    <form
      className="remote-edit-form"
      aria-label={`Editar remoto ${remote.name}`}
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.stopPropagation();
          if (!saving) onCancel();
        }
      }}
    >
      <label htmlFor={`${id}-name`}>Nombre local</label>
      <input id={`${id}-name`} type="text" data-autofocus autoComplete="off" spellCheck={false} aria-invalid={hints.name.invalid} {...field("name")} />
      <small className={hints.name.invalid ? "remote-hint is-invalid" : "remote-hint"}>{hints.name.text}</small>

      <label htmlFor={`${id}-fetch`}>URL de Fetch / Pull</label>
      <input id={`${id}-fetch`} type="text" autoComplete="off" spellCheck={false} aria-invalid={hints.fetchUrl.invalid} {...field("fetchUrl")} />
      <small className={hints.fetchUrl.invalid ? "remote-hint is-invalid" : "remote-hint"}>{hints.fetchUrl.text}</small>

      <label htmlFor={`${id}-push`}>
        URL de Push <span className="remote-optional">opcional</span>
      </label>
      <input id={`${id}-push`} type="text" autoComplete="off" spellCheck={false} {...field("pushUrl")} />
      <small className="remote-hint">{hints.pushUrl}</small>

      <p className="remote-note">Las credenciales incrustadas se ocultan y se conservan si no cambias esa URL.</p>
      {error && (
        <p ref={errorLine} className="remote-error" role="alert">
          {error}
        </p>
      )}
      <div className="remote-form-actions">
        <button type="button" onClick={onCancel} disabled={saving}>
          Cancelar
        </button>
        <button type="submit" className="button-primary" disabled={!enabled}>
          {saving ? "Guardando…" : "Guardar cambios"}
        </button>
      </div>
    </form>
  );
}
