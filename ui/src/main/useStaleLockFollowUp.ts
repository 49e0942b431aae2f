import { useCallback } from "react";
import type { FailureFollowUp } from "../notifications";
import { useConfirmAction } from "../shared/confirm";
import { staleLockOffer } from "../shared/staleLocks";

/** The follow-up of the window's failure notices: a refusal by a lock offers its removal when allowed. */
export function useStaleLockFollowUp(): FailureFollowUp {
  const confirm = useConfirmAction();
  return useCallback<FailureFollowUp>(
    (failure, showMessage) =>
      failure.errorKind === "locked" ? staleLockOffer(failure.repositoryPath, { confirm, showMessage }) : Promise.resolve(undefined),
    [confirm],
  );
}
