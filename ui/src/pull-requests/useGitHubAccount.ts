// The dialog's GitHub account: the status check at each reset, the browser
// sign-in with its polling, its cancellation and the disconnection.

import { useCallback, useEffect, useRef, useState } from "react";
import type { AuthBegin, GitHubAccount, GitHubAccountsClient } from "../shared/backend/clients/accounts";
import { DIALOG_FALLBACK, failureText } from "./labels";

export const AUTHORIZE_LABEL = "Autorizar Tarnwick con GitHub";
export const EXPIRED_TEXT = "La autorización de GitHub expiró. Inicia la conexión de nuevo.";
export const DISCONNECTED_TEXT = "La sesión de GitHub se quitó de este dispositivo.";
export const connectedText = (login: string) => `GitHub conectado como ${login}.`;

export type AccountCommands = Pick<GitHubAccountsClient, "status" | "begin" | "poll" | "cancel" | "disconnect">;

export interface AccountHost {
  commands: AccountCommands;
  /** A GitHub remote is known; without one nothing is asked. */
  hasRemote: boolean;
  /** Changes whenever the dialog resets (opening, another repository, another selected number). */
  resetKey: string;
  onOpenUrl: (url: string, label: string) => void;
  /** Shows a success line at the bottom of the dialog. */
  onSuccess: (text: string) => void;
  /** Called after a disconnection, so the loaded data goes too. */
  onDisconnected: () => void;
  newFlowId?: () => string;
  /** Waits that long; a test can hand another clock. */
  wait?: (milliseconds: number) => Promise<void>;
  now?: () => number;
}

const sleep = (milliseconds: number) => new Promise<void>((resolve) => setTimeout(resolve, milliseconds));
const ignore = () => undefined;

export function useGitHubAccount(host: AccountHost) {
  const { hasRemote, resetKey } = host;
  const [account, setAccount] = useState<GitHubAccount | null>(null);
  const [checking, setChecking] = useState(hasRemote);
  const [busy, setBusy] = useState(false);
  const [pending, setPending] = useState<AuthBegin | null>(null);
  const [error, setError] = useState<string | null>(null);
  const flow = useRef<string | null>(null);
  const hostRef = useRef(host);
  hostRef.current = host;

  useEffect(() => {
    setAccount(null);
    setError(null);
    setPending(null);
    if (!hasRemote) {
      setChecking(false);
      return;
    }
    setChecking(true);
    let wanted = true;
    hostRef.current.commands.status().then(
      (found) => {
        if (!wanted) return;
        setAccount(found);
        if (found === null) setError(null);
        setChecking(false);
      },
      (failure: unknown) => {
        if (!wanted) return;
        setAccount(null);
        setError(failureText(failure, DIALOG_FALLBACK));
        setChecking(false);
      },
    );
    return () => {
      wanted = false;
    };
  }, [hasRemote, resetKey]);

  // Any way the dialog goes away also ends a sign-in in progress.
  useEffect(
    () => () => {
      const id = flow.current;
      flow.current = null;
      if (id !== null) hostRef.current.commands.cancel(id).catch(ignore);
    },
    [],
  );

  const connect = useCallback(async () => {
    const { commands: run, onOpenUrl, onSuccess } = hostRef.current;
    const wait = hostRef.current.wait ?? sleep;
    const now = hostRef.current.now ?? Date.now;
    const id = (hostRef.current.newFlowId ?? (() => crypto.randomUUID()))();
    flow.current = id;
    setBusy(true);
    setPending(null);
    setError(null);
    try {
      const begun = await run.begin(id);
      if (flow.current !== id) {
        run.cancel(id).catch(ignore);
        return;
      }
      setPending(begun);
      onOpenUrl(begun.verificationUri, AUTHORIZE_LABEL);
      const deadline = now() + begun.expiresInSeconds * 1000;
      let interval = begun.intervalSeconds;
      while (flow.current === id && now() < deadline) {
        await wait(interval * 1000);
        if (flow.current !== id) return;
        const answer = await run.poll(id);
        if (flow.current !== id) return;
        if (answer.status === "authenticated") {
          setAccount(answer.user);
          setPending(null);
          setError(null);
          onSuccess(connectedText(answer.user.login));
          return;
        }
        interval = answer.intervalSeconds ?? interval;
      }
      if (flow.current === id) {
        run.cancel(id).catch(ignore);
        setPending(null);
        setError(EXPIRED_TEXT);
      }
    } catch (failure) {
      if (flow.current === id) {
        setPending(null);
        setError(failureText(failure, DIALOG_FALLBACK));
        run.cancel(id).catch(ignore);
      }
    } finally {
      if (flow.current === id) {
        flow.current = null;
        setBusy(false);
      }
    }
  }, []);

  /** Abandons the sign-in in progress ("Cancelar", closing the dialog). */
  const cancel = useCallback(() => {
    const id = flow.current;
    flow.current = null;
    setPending(null);
    setBusy(false);
    setError(null);
    if (id !== null) hostRef.current.commands.cancel(id).catch(ignore);
  }, []);

  const disconnect = useCallback(async () => {
    setBusy(true);
    setError(null);
    try {
      await hostRef.current.commands.disconnect();
      setAccount(null);
      hostRef.current.onDisconnected();
      hostRef.current.onSuccess(DISCONNECTED_TEXT);
    } catch (failure) {
      setError(failureText(failure, DIALOG_FALLBACK));
    } finally {
      setBusy(false);
    }
  }, []);

  return { account, checking, busy, pending, error, connect, cancel, disconnect };
}

export type GitHubAccountState = ReturnType<typeof useGitHubAccount>;
