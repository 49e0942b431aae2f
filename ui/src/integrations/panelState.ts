// What one connection panel holds while it is on screen.

import type { AuthBegin, BitbucketAuthMethod } from "../shared/backend/clients";
import type { BackendError } from "../shared/backend/errors";

export type PanelAction = "status" | "connect" | "disconnect";

export interface PanelState<Account> {
  account: Account | null;
  /** Sign-in through the broker is possible. */
  configured: boolean;
  /** The status request is in flight. */
  checking: boolean;
  /** A connect or disconnect is in progress. */
  busy: boolean;
  /** The flow in progress, as begin answered it. */
  pending: AuthBegin | null;
  /** The failure shown under the card, with its kind. */
  error: BackendError | null;
  notice: string | null;
  /** What a retry repeats. */
  lastAction: PanelAction;
  /** GitLab: the grant includes the scope word api. */
  canCreateProjects: boolean;
  /** Bitbucket: how the stored sign-in was made. */
  method: BitbucketAuthMethod | null;
}

export function initialPanelState<Account>(): PanelState<Account> {
  return {
    account: null,
    configured: false,
    checking: true,
    busy: false,
    pending: null,
    error: null,
    notice: null,
    lastAction: "status",
    canCreateProjects: false,
    method: null,
  };
}

/** A change to a panel's state. */
export type PanelPatch<Account> = Partial<PanelState<Account>>;
