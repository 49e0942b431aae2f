import { useEffect, useRef } from "react";
import { invoke, isDesktopShell } from "../shared/bridge";

/**
 * Tells the backend once, after the first render, that the main page has
 * loaded, so that it can take over from the start-up window. A failure is
 * only logged: the backend's fallback completes the hand-over regardless.
 */
export function useStartupReport(): void {
  const reported = useRef(false);
  useEffect(() => {
    if (reported.current || !isDesktopShell()) {
      return;
    }
    reported.current = true;
    invoke("startup_ready").catch((error: unknown) => {
      console.error("Tarnwick startup:", error);
    });
  }, []);
}
