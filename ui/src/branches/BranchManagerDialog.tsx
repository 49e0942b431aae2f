import { IconInfoCircle, IconX } from "@tabler/icons-react";
import { useRef, useState } from "react";
import type { GitBranch } from "../shared/backend/clients/branches";
import { DialogFailure, type DialogNotice } from "../shared/dialogFailure";
import { keepTabInside } from "../shared/focusTrap";
import type { BranchActionState } from "./actionState";
import type { BranchActions } from "./branchActions";
import { BranchCreateForm, BranchListRows } from "./BranchListParts";
import { filterBranches, managerTip } from "./managerFilter";

export interface BranchManagerDialogProps {
  branches: readonly GitBranch[];
  currentBranch: string | null;
  firstLoad: boolean;
  loading: boolean;
  state: BranchActionState;
  actions: BranchActions;
  /** The failure of the manager's last command (a creation, a deletion), shown under the form. */
  failure?: DialogNotice | null;
  onClose: () => void;
}

/**
 * "Ramas": creates a branch (from the start point, if one is set), and switches or deletes local
 * branches; a creation or a deletion that fails says why under the form.
 */
export function BranchManagerDialog(props: BranchManagerDialogProps) {
  const { state, actions } = props;
  const [search, setSearch] = useState("");
  const dialog = useRef<HTMLDivElement>(null);
  const shown = filterBranches(props.branches, search);

  return (
    <div className="branch-dialog-backdrop" onMouseDown={(event) => event.target === event.currentTarget && props.onClose()}>
      <div
        ref={dialog}
        className="branch-dialog branch-manager"
        role="dialog"
        aria-modal="true"
        aria-labelledby="branch-manager-title"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            props.onClose();
          }
          keepTabInside(event, dialog.current);
        }}
      >
        <header className="branch-dialog-head">
          <div>
            <h2 id="branch-manager-title">Ramas</h2>
          </div>
          <button type="button" className="icon-button" aria-label="Cerrar ramas" title="Cerrar ramas" onClick={props.onClose}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="branch-dialog-body">
          <aside className="branch-manager-tip" aria-label="Administrar ramas">
            <IconInfoCircle size={15} aria-hidden="true" />
            <div>
              <strong>Administrar ramas</strong>
              <p>{managerTip(state.startPoint)}</p>
              <p>La rama activa no se puede cambiar ni eliminar desde esta lista. Eliminar aquí solo quita la rama local.</p>
              <p>Para publicar, vincular o enviar cambios, abre el menú contextual de la rama en el árbol Local.</p>
            </div>
          </aside>
          <BranchCreateForm state={state} actions={actions} loading={props.loading} autoFocus />
          <DialogFailure notice={props.failure ?? null} />
          <div className="branch-manager-search">
            <input type="text" aria-label="Buscar ramas" placeholder="Buscar ramas…" spellCheck={false} value={search} onChange={(event) => setSearch(event.target.value)} />
            {!props.firstLoad && props.branches.length > 0 && (
              <span className="branch-count">
                {shown.length} de {props.branches.length}
              </span>
            )}
          </div>
          <ul className="branch-manager-list">
            {props.firstLoad ? (
              [0, 1, 2, 3].map((index) => <li key={index} className="sidebar-skeleton" aria-hidden="true" />)
            ) : shown.length === 0 ? (
              <li className="branch-note">
                {props.branches.length === 0 ? "Este repositorio todavía no tiene ramas locales." : `No hay ramas que coincidan con “${search.trim()}”.`}
              </li>
            ) : (
              <BranchListRows branches={shown} currentBranch={props.currentBranch} state={state} actions={actions} />
            )}
          </ul>
        </div>
      </div>
    </div>
  );
}
