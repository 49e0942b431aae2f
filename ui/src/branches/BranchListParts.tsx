import { IconLink } from "@tabler/icons-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import type { GitBranch } from "../shared/backend/clients/branches";
import type { BranchActionState } from "./actionState";
import type { BranchActions } from "./branchActions";
import { canCreate } from "./managerFilter";

export interface BranchCreateFormProps {
  state: BranchActionState;
  actions: BranchActions;
  loading: boolean;
  /** Takes the focus when shown. */
  autoFocus?: boolean;
}

/** The creation form: one name field and "Nueva rama"; the branch starts at the start point, if one is set. */
export function BranchCreateForm({ state, actions, loading, autoFocus }: BranchCreateFormProps) {
  const [name, setName] = useState("");
  const input = useRef<HTMLInputElement>(null);
  const branchBusy = state.branchKey !== null;

  useEffect(() => {
    if (autoFocus) input.current?.focus();
  }, [autoFocus]);
  // A start point set while the form is shown (another "Crear rama desde …") starts a fresh name.
  useEffect(() => setName(""), [state.startPoint]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!canCreate(name, branchBusy, loading)) return;
    if (await actions.create(name, state.startPoint)) setName("");
  };

  return (
    <form className="branch-manager-form" onSubmit={(event) => void submit(event)}>
      <input
        ref={input}
        type="text"
        aria-label="Nombre de la rama nueva"
        placeholder="feature/nombre-de-la-rama"
        spellCheck={false}
        autoComplete="off"
        value={name}
        onChange={(event) => setName(event.target.value)}
      />
      <button type="submit" className="is-primary" disabled={!canCreate(name, branchBusy, loading)}>
        {state.branchKey === "create" ? "Creando…" : "Nueva rama"}
      </button>
    </form>
  );
}

export interface BranchListRowsProps {
  branches: readonly GitBranch[];
  currentBranch: string | null;
  state: BranchActionState;
  actions: BranchActions;
  /** Marks the current branch's row with "Actual". */
  currentBadge?: boolean;
}

/** One row per branch: name, upstream, "Cambiar" and "Eliminar" (both off for the current branch and while a branch action runs). */
export function BranchListRows({ branches, currentBranch, state, actions, currentBadge }: BranchListRowsProps) {
  const branchBusy = state.branchKey !== null;
  return branches.map((branch) => {
    const current = branch.current || branch.name === currentBranch;
    return (
      <li key={branch.name} className={`branch-manager-row${current ? " is-current" : ""}`} data-branch={branch.name}>
        <span className="branch-label">{branch.name}</span>
        {current && currentBadge && <span className="branch-badge">Actual</span>}
        {branch.upstream && (
          <span className="branch-upstream" title={`Rastrea a ${branch.upstream}`}>
            <IconLink size={12} aria-hidden="true" /> {branch.upstream}
          </span>
        )}
        <button type="button" disabled={branchBusy || current} onClick={() => void actions.checkout(branch.name)}>
          {state.branchKey === `switch:${branch.name}` ? "Cambiando…" : "Cambiar"}
        </button>
        <button type="button" className="is-danger" disabled={branchBusy || current} onClick={() => void actions.remove(branch.name)}>
          {state.branchKey === `delete:${branch.name}` ? "Eliminando…" : "Eliminar"}
        </button>
      </li>
    );
  });
}
