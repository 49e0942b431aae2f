// The commit a new tag would mark, resolved whenever the repository, the
// selection or whether a tag form is shown changes; an answer that arrives
// after a newer change is dropped.

import { useEffect, useState } from "react";
import { errorMessage } from "../shared/backend";
import { tagClient, type TagTarget } from "../shared/backend/clients/tags";
import type { TagSelection } from "./tagRules";

export interface ResolvedTarget {
  target: TagTarget | null;
  error: string | null;
}

const NONE: ResolvedTarget = { target: null, error: null };

/** `shown`: a tag form (the dialog or the Tags view) is on screen. `generation` asks for a new resolution. */
export function useTagTarget(repoPath: string | null, selection: TagSelection, shown: boolean, generation = 0): ResolvedTarget {
  const [state, setState] = useState<{ key: string; value: ResolvedTarget }>({ key: "", value: NONE });
  const key = JSON.stringify([repoPath, selection, shown, generation]);

  useEffect(() => {
    if (!repoPath || !shown) return;
    let current = true;
    const request =
      selection?.kind === "commit"
        ? tagClient.resolveCommitTarget(repoPath, selection.hash)
        : tagClient.resolveTarget(repoPath, selection?.kind === "branch" ? selection.branch : null);
    request.then(
      (target) => current && setState({ key, value: { target, error: null } }),
      (error: unknown) => current && setState({ key, value: { target: null, error: errorMessage(error) } }),
    );
    return () => {
      current = false;
    };
    // The key spells out every input; the selection object itself may be rebuilt with the same content.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  // Until this change's answer arrives, nothing is resolved.
  return state.key === key && repoPath && shown ? state.value : NONE;
}
