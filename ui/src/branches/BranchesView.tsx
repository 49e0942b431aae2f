import type { GitBranch } from "../shared/backend/clients/branches";
import type { BranchActionState } from "./actionState";
import type { BranchActions } from "./branchActions";
import { BranchCreateForm, BranchListRows } from "./BranchListParts";

export interface BranchesViewProps {
  branches: readonly GitBranch[];
  currentBranch: string | null;
  firstLoad: boolean;
  loading: boolean;
  state: BranchActionState;
  actions: BranchActions;
}

export const branchCountText = (count: number) => (count === 1 ? "1 rama" : `${count} ramas`);

/** The workspace's "branches" view: the creation form and the local branches, without search. */
export function BranchesView(props: BranchesViewProps) {
  return (
    <section className="branches-view" aria-labelledby="branches-view-title">
      <header>
        <span className="branch-dialog-kicker">Estructura del repositorio</span>
        <h2 id="branches-view-title">Ramas</h2>
        <p>Crea, cambia o elimina ramas locales sin salir del workspace.</p>
        {!props.firstLoad && <span className="branch-count">{branchCountText(props.branches.length)}</span>}
      </header>
      <BranchCreateForm state={props.state} actions={props.actions} loading={props.loading} />
      <p className="branch-dialog-note">Crear una rama también cambia tu workspace a esa rama.</p>
      <ul className="branch-manager-list">
        {props.firstLoad ? (
          [0, 1, 2, 3].map((index) => <li key={index} className="sidebar-skeleton" aria-hidden="true" />)
        ) : props.branches.length === 0 ? (
          <li className="branch-note">Este repositorio todavía no tiene ramas locales.</li>
        ) : (
          <BranchListRows branches={props.branches} currentBranch={props.currentBranch} state={props.state} actions={props.actions} currentBadge />
        )}
      </ul>
    </section>
  );
}
