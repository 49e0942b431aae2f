import { IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { DialogFailure, type DialogNotice } from "../shared/dialogFailure";
import { keepTabInside } from "../shared/focusTrap";
import { canRename } from "./branchActions";

export interface RenameBranchDialogProps {
  branch: string;
  /** Its rename runs: the dialog cannot be closed. */
  busy: boolean;
  /** Another branch action runs. */
  blocked: boolean;
  /** Why the last rename failed, shown above the buttons. */
  failure?: DialogNotice | null;
  /** Sends the rename; answers whether it succeeded. */
  onSubmit: (newName: string) => Promise<boolean>;
  onClose: () => void;
}

/** Renames a local branch; on failure it stays open with the text typed and says why. */
export function RenameBranchDialog({ branch, busy, blocked, failure = null, onSubmit, onClose }: RenameBranchDialogProps) {
  const [text, setText] = useState(branch);
  const dialog = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const close = () => {
    if (!busy) onClose();
  };

  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || blocked || !canRename(branch, text)) return;
    if (await onSubmit(text)) onClose();
  };

  return (
    <div className="branch-dialog-backdrop" onMouseDown={(event) => event.target === event.currentTarget && close()}>
      <div
        ref={dialog}
        className="branch-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="rename-branch-title"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            close();
          }
          keepTabInside(event, dialog.current);
        }}
      >
        <header className="branch-dialog-head">
          <div>
            <span className="branch-dialog-kicker">RAMA LOCAL</span>
            <h2 id="rename-branch-title">Renombrar rama</h2>
            <p>El cambio se aplica solo en este repositorio local.</p>
          </div>
          <button type="button" className="icon-button" aria-label="Cerrar renombrado" title="Cerrar renombrado" disabled={busy} onClick={close}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <form className="branch-dialog-body" onSubmit={(event) => void submit(event)}>
          <p className="branch-dialog-field">
            <span>Nombre actual</span>
            <code>{branch}</code>
          </p>
          <label className="branch-dialog-field">
            <span>Nombre nuevo</span>
            <input ref={input} type="text" value={text} spellCheck={false} autoComplete="off" onChange={(event) => setText(event.target.value)} />
          </label>
          <p className="branch-dialog-note">
            La rama remota no se renombra automáticamente. Si tiene seguimiento, podrás revisarlo y publicarla después.
          </p>
          <DialogFailure notice={failure} />
          <footer className="branch-dialog-actions">
            <button type="button" disabled={busy} onClick={close}>
              Cancelar
            </button>
            <button type="submit" className="is-primary" disabled={busy || blocked || !canRename(branch, text)}>
              {busy ? "Renombrando…" : "Renombrar rama"}
            </button>
          </footer>
        </form>
      </div>
    </div>
  );
}
