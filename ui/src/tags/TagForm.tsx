import { useState } from "react";
import type { TagTarget } from "../shared/backend/clients/tags";
import { creationPointLabel, submitLabel, TAG_MESSAGE_LIMIT, tagNameProblem, type TagMode, type TagSelection } from "./tagRules";
import type { ResolvedTarget } from "./useTagTarget";
import type { TagActions } from "./useTagActions";

export interface TagFormProps {
  selection: TagSelection;
  mode: TagMode;
  resolved: ResolvedTarget;
  /** The repository's current branch text, for the creation point of HEAD. */
  branchText: string;
  actions: TagActions;
  /** The repository's lists are being read. */
  loading: boolean;
  /** After a tag was created (the inputs are cleared already). */
  onCreated: () => void;
}

/** The name and message inputs, the submit button and the creation point of a new tag. */
export function TagForm({ selection, mode, resolved, branchText, actions, loading, onCreated }: TagFormProps) {
  const [name, setName] = useState("");
  const [message, setMessage] = useState("");
  const [nameLeft, setNameLeft] = useState(false);
  const annotated = mode !== "lightweight";
  const creating = actions.actionKey === "create-tag";
  const target = resolved.target;
  const disabled = actions.actionKey !== null || loading || target === null || name.trim() === "" || (annotated && message.trim() === "");
  const nameProblem = nameLeft && name !== "" ? tagNameProblem(name) : null;

  const submit = async (event: React.FormEvent) => {
    event.preventDefault();
    if (disabled || target === null) return;
    const created = await actions.create({ name, message, target, annotated });
    if (!created) return;
    setName("");
    setMessage("");
    setNameLeft(false);
    onCreated();
  };

  return (
    <>
      <form className="tag-form" onSubmit={(event) => void submit(event)} noValidate>
        <label className="workspace-field">
          <span className="workspace-field-label">Nombre del tag</span>
          <input
            type="text"
            value={name}
            placeholder="v0.1.0"
            spellCheck={false}
            autoComplete="off"
            aria-invalid={nameProblem !== null}
            onChange={(event) => setName(event.target.value)}
            onBlur={() => setNameLeft(true)}
          />
          {nameProblem && <span className="workspace-field-error">{nameProblem}</span>}
        </label>
        {annotated && (
          <label className="workspace-field">
            <span className="workspace-field-label">Mensaje</span>
            <textarea
              value={message}
              placeholder="Describe esta versión…"
              maxLength={TAG_MESSAGE_LIMIT}
              rows={2}
              onChange={(event) => setMessage(event.target.value)}
            />
          </label>
        )}
        <button type="submit" className="tag-form-submit" disabled={disabled}>
          {submitLabel(selection, mode, creating)}
        </button>
      </form>
      <CreationPoint selection={selection} resolved={resolved} branchText={branchText} />
    </>
  );
}

function CreationPoint({ selection, resolved, branchText }: { selection: TagSelection; resolved: ResolvedTarget; branchText: string }) {
  const target: TagTarget | null = resolved.target;
  return (
    <section className="tag-creation-point" aria-label="Punto de creación" role={target === null && resolved.error ? "alert" : undefined}>
      <h3>Punto de creación</h3>
      {target ? (
        <>
          <p className="tag-creation-point-label">
            {creationPointLabel(selection, branchText)}
            {" · "}
            <code title={target.commitHash}>{target.shortHash}</code>
          </p>
          {target.subject !== "" && <p className="tag-creation-point-subject">{target.subject}</p>}
        </>
      ) : (
        <p className={resolved.error ? "tag-creation-point-error" : "tag-creation-point-pending"}>{resolved.error ?? "Resolviendo el commit objetivo…"}</p>
      )}
    </section>
  );
}
