import { useCallback } from "react";
import type { FailureFollowUp } from "../notifications";
import { useConfirmAction } from "../shared/confirm";
import { staleLockOffer } from "../shared/staleLocks";

/**
 * The follow-up of the window's failure notices: a refusal by a lock offers its removal when
 * allowed, and the repository is read again once it is done.
 */
export function useStaleLockFollowUp(reload: (repoPath: string) => Promise<unknown>): FailureFollowUp {
  const confirm = useConfirmAction();
  return useCallback<FailureFollowUp>(
    (failure, showMessage) =>
      failure.errorKind === "locked" ? staleLockOffer(failure.repositoryPath, { confirm, showMessage, reload }) : Promise.resolve(undefined),
    [confirm, reload],
  );
}
