// The check of the Git program shown by the status bar's Git button: once at mount, and again
// on request. A failed call (or an answer without a record) leaves the button in its error
// state, never waiting.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { settingsClient, type GitEnvironment } from "../shared/backend/clients";
import { checkedEnvironment, type GitCheckStatus } from "./gitEnvironmentLook";

export interface GitEnvironmentState {
  status: GitCheckStatus;
  environment: GitEnvironment | null;
  /** Why the last check failed; null when it did not. */
  error: string | null;
}

export function useGitEnvironment(read: () => Promise<GitEnvironment> = settingsClient.gitEnvironment) {
  const [state, setState] = useState<GitEnvironmentState>({ status: "idle", environment: null, error: null });
  const reader = useRef(read);
  // Only the newest check's answer counts.
  const generation = useRef(0);

  /** Checks Git again; answers the environment found, or null. */
  const check = useCallback(async (): Promise<GitEnvironment | null> => {
    const at = ++generation.current;
    setState((current) => ({ ...current, status: "checking", error: null }));
    try {
      const outcome = checkedEnvironment(await reader.current());
      if (at === generation.current) setState(outcome);
      return outcome.environment;
    } catch (error) {
      if (at === generation.current) setState({ status: "error", environment: null, error: errorMessage(error) });
      return null;
    }
  }, []);

  useEffect(() => {
    void check();
  }, [check]);

  return { ...state, check };
}
