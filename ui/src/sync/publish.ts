// Publishing a branch: which remote, whether the dialog must choose it, what
// the confirmation says, and the warning for a branch that is not published.

import { liveUpstream, type GitBranch, type GitRemote } from "../shared/repository";
import type { SyncNotice } from "./messages";

export type PublishPlan =
  /** Two or more remotes and none named: the dialog chooses, with this one preselected. */
  | { kind: "dialog"; preselected: string }
  | { kind: "no-remote"; message: string }
  | { kind: "confirm"; remote: string; upstream: string | null; description: string };

const remoteOfUpstream = (upstream: string): string => {
  const slash = upstream.indexOf("/");
  return slash < 0 ? upstream : upstream.slice(0, slash);
};

/** The remote preselected in the dialog: "origin" when it exists, else the first. */
export function preselectedRemote(remotes: readonly GitRemote[]): string {
  return remotes.some((remote) => remote.name === "origin") ? "origin" : (remotes[0]?.name ?? "");
}

/** What publishing `branch` to `remote` (or to the remote found for it) does first. */
export function planPublish(branch: GitBranch, remote: string | null, remotes: readonly GitRemote[]): PublishPlan {
  // A gone upstream is no upstream: the branch is published afresh and linked again.
  const live = liveUpstream(branch);
  if (remote === null && !live && remotes.length >= 2) {
    return { kind: "dialog", preselected: preselectedRemote(remotes) };
  }
  const target = remote ?? (live ? remoteOfUpstream(live) : null) ?? (remotes.length > 0 ? preselectedRemote(remotes) : null);
  if (!target) return { kind: "no-remote", message: "Añade un remoto antes de publicar una rama." };
  const upstream = live && remoteOfUpstream(live) === target ? live : null;
  const description = upstream
    ? `Se publicarán los cambios de «${branch.name}» en «${target}».`
    : `Se publicará «${branch.name}» y sus commits locales en «${target}».`;
  return { kind: "confirm", remote: target, upstream, description };
}

/** The confirmation asked before a publish. */
export function publishConfirmation(description: string) {
  return {
    title: "Publicar rama",
    description,
    consequence: "También se establecerá su upstream.",
    confirmLabel: "Publicar rama",
    intent: "warning" as const,
    preference: "remote" as const,
  };
}

/** The warning offered for a branch without upstream, or the error when there is no remote. */
export function promptPublishNotice(branch: string, remotes: readonly GitRemote[]): SyncNotice {
  if (remotes.length === 0) {
    return { title: "No hay un remoto configurado", type: "error", text: "Añade un remoto antes de publicar esta rama.", options: {} };
  }
  const one = remotes.length === 1;
  return {
    title: "Esta rama aún no está publicada",
    type: "warning",
    text: one ? `Publica «${branch}» en «${remotes[0].name}» para continuar.` : `Elige dónde publicar «${branch}» y vincularla a su rama remota.`,
    button: { label: one ? "Publicar rama" : "Elegir remoto", ariaLabel: `Publicar la rama ${branch}`, run: "publish" },
    options: { operation: "Push", action: { kind: "publish-branch", label: "Publicar rama" } },
  };
}
