// The branch manager's search: a branch is kept when its name, a space and its
// upstream contain the trimmed search text, both in locale lower case.

import type { GitBranch } from "../shared/backend/clients/branches";
import { shownRevision } from "../shared/commits/format";

export function filterBranches(branches: readonly GitBranch[], search: string): readonly GitBranch[] {
  const needle = search.trim().toLocaleLowerCase();
  if (needle === "") return branches;
  return branches.filter((branch) => `${branch.name} ${branch.upstream ?? ""}`.toLocaleLowerCase().includes(needle));
}

/** The manager's information tip for a start point, or without one. */
export const managerTip = (startPoint: string | null) =>
  startPoint
    ? `La rama nueva se creará desde ${shownRevision(startPoint)} y quedará activa en este workspace, sin seguimiento remoto.`
    : "Crear una rama desde el campo superior también la activa en este workspace.";

/** The creation form can be sent: no branch action runs, the lists are read, the text is not blank. */
export const canCreate = (input: string, branchBusy: boolean, loading: boolean) => !branchBusy && !loading && input.trim() !== "";
