// The context menus of a local and of a remote-tracking branch, as lists of
// entries with their enabled state. A heading is a label between entries.

import type { GitBranch, GitRemote } from "../shared/backend/clients/branches";
import { branchWebAddress } from "../shared/links";
import { liveUpstream } from "../shared/repository";
import type { ContextMenuItem } from "../shared/menu/ContextMenu";
import type { BranchActionState } from "./actionState";
import type { BranchActions } from "./branchActions";
import { linkCandidates, remoteOf, splitRemoteName } from "./branchTree";

export interface BranchMenuEntry extends ContextMenuItem {
  /** A label that names the entries after it; it does nothing. */
  heading?: boolean;
}

/** The flows of other areas that the menus start; the page assembly hands them in. */
export interface BranchFlows {
  /** Compares `left` with `right` in the comparison view. */
  compare: (left: string, right: string) => void;
  /** Opens the merge flow with `source` merged into `target`. */
  merge?: (source: string, target: string) => void;
  /** Opens the rebase flow rewriting `branch` onto `base`. */
  rebase?: (branch: string, base: string) => void;
  /** Starts publishing `branch`: to its upstream, or to `remote` when it has none. */
  publish?: (branch: string, remote?: string) => void;
  /** Opens the worktree manager with `branch` chosen. */
  createWorktree?: (branch: string) => void;
  /** Opens the tag dialog on `branch`. */
  createTag?: (branch: string, mode: "lightweight" | "annotated") => void;
  /** Opens the remote creation. */
  addRemote?: () => void;
  /** Opens the remote manager on `remote`. */
  manageRemote?: (remote: string) => void;
  openExternalLink?: (url: string, label: string) => unknown;
}

export interface BranchMenuContext {
  state: BranchActionState;
  actions: BranchActions;
  flows: BranchFlows;
  branches: readonly GitBranch[];
  remoteBranches: readonly string[];
  remotes: readonly GitRemote[];
  currentBranch: string | null;
  /** A fetch, pull, push or publish runs. */
  syncRunning: boolean;
  comparisonLoading: boolean;
  mergeBusy: boolean;
  rebaseBusy: boolean;
  /** The branches a linked worktree has checked out; null while the worktrees load. */
  worktreeBranches: ReadonlySet<string> | null;
  /** Sets the creation form's start point and opens the branch manager. */
  createFrom: (startPoint: string) => void;
  /** Opens the rename dialog on a branch. */
  openRename: (branch: string) => void;
  /** Reports a flow that is not available. */
  unavailable: (message: string) => void;
}

const heading = (label: string): BranchMenuEntry => ({ label, heading: true, disabled: true });

export function localBranchMenu(branch: GitBranch, context: BranchMenuContext): BranchMenuEntry[] {
  const { state, actions, flows, currentBranch } = context;
  const name = branch.name;
  const current = branch.current || name === currentBranch;
  const branchBusy = state.branchKey !== null;
  const overlay = state.overlay !== null;
  const remoteBusy = state.remoteKey !== null;
  const entries: BranchMenuEntry[] = [];

  if (!current) {
    const head = currentBranch ?? "HEAD";
    entries.push(
      { label: `Cambiar a ${name}`, disabled: branchBusy || remoteBusy || overlay, action: () => void actions.checkout(name) },
      heading("Integrar rama actual en esta base"),
      {
        label: "Comparar con la rama actual",
        disabled: context.comparisonLoading || currentBranch === null,
        action: () => currentBranch !== null && flows.compare(name, currentBranch),
      },
      {
        label: `Avanzar ${name} hasta la actual`,
        hint: `Avanzar ${name} hasta ${head}, solo si es posible sin divergencias`,
        disabled: branchBusy || overlay || currentBranch === null,
        action: () => void actions.fastForward(name),
      },
      {
        label: `Fusionar la actual en ${name}`,
        hint: `Fusionar ${head} en ${name}`,
        disabled: context.mergeBusy || branchBusy || overlay || currentBranch === null,
        action: () => (flows.merge && currentBranch ? flows.merge(currentBranch, name) : context.unavailable("El merge no está disponible en esta ventana.")),
      },
      {
        label: `Rebasar la actual sobre ${name}`,
        hint: `Rebasar ${head} sobre ${name}`,
        disabled: context.rebaseBusy || branchBusy || overlay || currentBranch === null,
        action: () => (flows.rebase && currentBranch ? flows.rebase(currentBranch, name) : context.unavailable("El rebase no está disponible en esta ventana.")),
      },
    );
  }

  const publishBusy = context.syncRunning || remoteBusy || !flows.publish;
  // A branch whose upstream is gone from the remote is published again like one without.
  const upstream = liveUpstream(branch);
  if (upstream && branch.ahead > 0) {
    entries.push({ label: `Enviar cambios a ${upstream}`, disabled: publishBusy, action: () => flows.publish?.(name) });
  }
  if (!upstream && context.remotes.length > 0) {
    entries.push(heading("Publicar y vincular"));
    for (const remote of context.remotes) {
      entries.push({ label: `Publicar en ${remote.name}`, disabled: publishBusy, action: () => flows.publish?.(name, remote.name) });
    }
  }
  const candidates = upstream ? [] : linkCandidates(name, context.remoteBranches);
  if (candidates.length > 0) {
    entries.push(heading("Vincular existente"));
    for (const candidate of candidates) {
      entries.push({
        label: `Vincular con ${candidate}`,
        hint: `Vincular ${name} con ${candidate}`,
        disabled: context.syncRunning || remoteBusy,
        action: () => void actions.link(name, candidate),
      });
    }
  }

  entries.push({ label: "Crear rama desde aquí", separatorBefore: true, action: () => context.createFrom(name) });
  const inWorktree = context.worktreeBranches?.has(name) ?? false;
  entries.push(
    inWorktree
      ? { label: "Ya tiene un worktree", disabled: true }
      : {
          label: `Crear worktree desde ${name}`,
          hint: `Crear un worktree con la rama ${name}`,
          disabled: context.worktreeBranches === null || !flows.createWorktree,
          action: () => flows.createWorktree?.(name),
        },
    { label: "Crear tag ligero aquí", disabled: !flows.createTag, action: () => flows.createTag?.(name, "lightweight") },
    { label: "Crear tag anotado aquí", disabled: !flows.createTag, action: () => flows.createTag?.(name, "annotated") },
    heading("Administrar rama local"),
    { label: "Renombrar rama", disabled: branchBusy || overlay, action: () => context.openRename(name) },
    { label: "Copiar nombre de rama", action: () => void actions.copyName(name) },
  );
  if (!current) {
    entries.push({ label: "Eliminar rama", danger: true, disabled: branchBusy || overlay, action: () => void actions.remove(name) });
  }
  return entries;
}

export function remoteBranchMenu(name: string, context: BranchMenuContext): BranchMenuEntry[] {
  const { state, actions, flows, currentBranch } = context;
  const busy = state.branchKey !== null || state.remoteKey !== null || context.syncRunning || state.overlay !== null;
  const parts = splitRemoteName(name);
  const local = parts ? context.branches.find((branch) => branch.name === parts.branch) : undefined;
  const localIsCurrent = local !== undefined && (local.current || local.name === currentBranch);
  const entries: BranchMenuEntry[] = [
    {
      label: localIsCurrent ? "Ya estás en la rama local" : local ? "Cambiar a rama local" : "Crear rama local",
      disabled: busy || localIsCurrent,
      action: () => void actions.checkoutRemote(name),
    },
  ];
  if (currentBranch !== null) {
    entries.push({ label: "Comparar con la rama actual", disabled: busy || context.comparisonLoading, action: () => flows.compare(name, currentBranch) });
  }
  entries.push({ label: "Crear rama desde este punto", disabled: busy, action: () => context.createFrom(name) });
  const current = context.branches.find((branch) => branch.current || branch.name === currentBranch);
  if (currentBranch !== null && !liveUpstream(current)) {
    entries.push({ label: `Vincular ${currentBranch} a esta rama`, disabled: busy, action: () => void actions.link(currentBranch, name) });
  }
  const web = webAddressOf(name, context.remotes);
  if (web) {
    entries.push({
      label: `Abrir rama en ${web.provider}`,
      separatorBefore: true,
      disabled: !flows.openExternalLink,
      action: () => void flows.openExternalLink?.(web.url, `Rama ${web.branch} en ${web.provider}`),
    });
  }
  entries.push(
    { label: "Copiar nombre de rama", action: () => void actions.copyName(name) },
    { label: "Eliminar rama remota", danger: true, separatorBefore: true, disabled: busy, action: () => void actions.removeRemote(name) },
  );
  return entries;
}

/** The provider's page of a remote-tracking branch, when its remote's URL has one. */
export function webAddressOf(name: string, remotes: readonly GitRemote[]) {
  const remoteName = remoteOf(name, remotes.map((remote) => remote.name));
  const remote = remotes.find((candidate) => candidate.name === remoteName);
  if (!remote) return null;
  const branch = name.slice(remote.name.length + 1);
  const address = (remote.fetchUrl && branchWebAddress(remote.fetchUrl, branch)) || (remote.pushUrl && branchWebAddress(remote.pushUrl, branch)) || null;
  return address ? { ...address, branch } : null;
}

/** The entries as the shared menu draws them: a heading becomes a disabled row that names the group. */
export const menuItems = (entries: readonly BranchMenuEntry[]): ContextMenuItem[] =>
  entries.map(({ heading: isHeading, ...item }) => (isHeading ? { ...item, label: item.label, disabled: true, hint: undefined, action: undefined } : item));
