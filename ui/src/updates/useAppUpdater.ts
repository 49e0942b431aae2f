// The update state of the main page: one silent check shortly after start inside the
// desktop application, visible checks on request, and the install that ends in a restart.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { updatesClient, type UpdateOffer, type UpdatesClient } from "../shared/backend/clients";

export type UpdatePhase = "idle" | "checking" | "available" | "current" | "installing" | "error";

export interface AppUpdater {
  supported: boolean;
  channel: string;
  phase: UpdatePhase;
  availableVersion: string | null;
  releaseNotes: string | null;
  progress: number | null;
  error: string | null;
  checkForUpdate: () => Promise<void>;
  installUpdate: () => Promise<void>;
}

export const UPDATE_CHANNEL = "beta";
export const AUTOMATIC_CHECK_DELAY_MS = 8000;
export const CHECK_TIME_LIMIT_MS = 15000;

export function useAppUpdater(options: { supported: boolean; client?: UpdatesClient }): AppUpdater {
  const { supported } = options;
  const client = options.client ?? updatesClient;
  const [phase, setPhase] = useState<UpdatePhase>("idle");
  const [availableVersion, setAvailableVersion] = useState<string | null>(null);
  const [releaseNotes, setReleaseNotes] = useState<string | null>(null);
  const [progress, setProgress] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const handle = useRef<UpdateOffer | null>(null);
  const mounted = useRef(true);
  const busy = useRef(false);

  const closeQuietly = useCallback(
    (offer: UpdateOffer) => {
      void client.close(offer.rid).catch(() => undefined);
    },
    [client],
  );

  const runCheck = useCallback(
    async (silent: boolean) => {
      if (!supported || busy.current) return;
      busy.current = true;
      if (mounted.current) {
        setPhase("checking");
        setError(null);
      }
      try {
        const offer = await client.check(CHECK_TIME_LIMIT_MS);
        const previous = handle.current;
        if (previous && previous.rid !== offer?.rid) closeQuietly(previous);
        handle.current = offer;
        if (!mounted.current) {
          if (offer) closeQuietly(offer);
          handle.current = null;
          return;
        }
        setAvailableVersion(offer ? offer.version : null);
        const notes = offer ? offer.body.trim() : "";
        setReleaseNotes(notes === "" ? null : notes);
        setPhase(offer ? "available" : "current");
      } catch (failure) {
        if (mounted.current) {
          if (silent) {
            setPhase("idle");
            setError(null);
          } else {
            setPhase("error");
            setError(errorMessage(failure));
          }
        }
      } finally {
        busy.current = false;
      }
    },
    [client, closeQuietly, supported],
  );

  const checkForUpdate = useCallback(() => runCheck(false), [runCheck]);

  const installUpdate = useCallback(async () => {
    const offer = handle.current;
    if (!supported || !offer || busy.current) return;
    busy.current = true;
    setPhase("installing");
    setError(null);
    setProgress(0);
    let total: number | null = null;
    let downloaded = 0;
    try {
      await client.downloadAndInstall(offer.rid, (event) => {
        if (!mounted.current) return;
        if (event.event === "Started") {
          total = event.contentLength;
          downloaded = 0;
          setProgress(total ? 0 : null);
        } else if (event.event === "Progress") {
          downloaded += event.chunkLength;
          setProgress(total ? Math.min(99, Math.round((downloaded / total) * 100)) : null);
        } else {
          setProgress(100);
        }
      });
      // Busy stays set: the process is about to be replaced.
      await client.restart();
    } catch (failure) {
      if (mounted.current) {
        setPhase("error");
        setError(errorMessage(failure));
        setProgress(null);
      }
      busy.current = false;
    }
  }, [client, supported]);

  useEffect(() => {
    mounted.current = true;
    const timer = supported ? setTimeout(() => void runCheck(true), AUTOMATIC_CHECK_DELAY_MS) : undefined;
    return () => {
      if (timer !== undefined) clearTimeout(timer);
      mounted.current = false;
      if (handle.current) closeQuietly(handle.current);
      handle.current = null;
    };
  }, [closeQuietly, runCheck, supported]);

  return {
    supported,
    channel: UPDATE_CHANNEL,
    phase,
    availableVersion,
    releaseNotes,
    progress,
    error,
    checkForUpdate,
    installUpdate,
  };
}
