// One browser sign-in, from begin to the last poll. The panel owns the
// current flow id; this loop only ever acts for its own id and checks that it
// is still the current one after every answer and every wait, so a cancel, a
// second connect or leaving the section ends it at its next check.

import type { AuthBegin, AuthPoll, SignInCommands } from "../shared/backend/clients";
import { BackendError, failureOf } from "../shared/backend/errors";

/** A rejected call with its kind; anything but a text or an error reads as a generic failure. */
export function panelFailure(error: unknown): BackendError {
  return failureOf(error, "No se pudo completar la solicitud.");
}

export interface FlowClock {
  now(): number;
  wait(ms: number): Promise<void>;
}

export const realClock: FlowClock = {
  now: () => Date.now(),
  wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

export interface SignInSteps<Account> {
  /** Whether `flowId` is still the panel's current flow. */
  isCurrent(flowId: string): boolean;
  /** Begin answered for the current flow: show it as pending and open its page. */
  started(begin: AuthBegin): void;
  /** A poll answered "authenticated"; applied even when the flow was cancelled meanwhile. */
  authenticated(result: Extract<AuthPoll<Account>, { status: "authenticated" }>): void;
  /** The flow failed or lapsed while current; the cancel has been sent. */
  failed(failure: BackendError): void;
  /** The loop is over and its flow is still the current one. */
  finished(): void;
}

const cancelQuietly = <Account>(commands: SignInCommands<Account>, flowId: string) => {
  commands.cancel(flowId).catch(() => undefined);
};

/**
 * Runs one sign-in for `flowId`: begin, then poll every interval the answers
 * give until "authenticated" or the lifetime ends. Never rejects.
 */
export async function runSignIn<Account>(
  commands: SignInCommands<Account>,
  flowId: string,
  expiryMessage: string,
  steps: SignInSteps<Account>,
  clock: FlowClock = realClock,
): Promise<void> {
  try {
    const begin = await commands.begin(flowId);
    if (!steps.isCurrent(flowId)) {
      cancelQuietly(commands, flowId);
      return;
    }
    steps.started(begin);
    const deadline = clock.now() + begin.expiresInSeconds * 1000;
    let interval = begin.intervalSeconds;
    while (steps.isCurrent(flowId) && clock.now() < deadline) {
      await clock.wait(interval * 1000);
      if (!steps.isCurrent(flowId)) return;
      const answer = await commands.poll(flowId);
      if (answer.status === "authenticated") {
        steps.authenticated(answer);
        return;
      }
      interval = answer.intervalSeconds ?? interval;
    }
    if (steps.isCurrent(flowId)) {
      cancelQuietly(commands, flowId);
      steps.failed(new BackendError(expiryMessage, "authentication"));
    }
  } catch (error) {
    if (steps.isCurrent(flowId)) {
      steps.failed(panelFailure(error));
      cancelQuietly(commands, flowId);
    }
  } finally {
    if (steps.isCurrent(flowId)) steps.finished();
  }
}
