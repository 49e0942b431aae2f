import { useEffect, useRef } from "react";
import { errorMessage } from "../shared/backend/errors";
import { invoke, isDesktopShell } from "../shared/bridge";

/**
 * Tells the backend once that the main page's first load is done (the
 * workspace state and the saved list have settled), so that it can take
 * over from the start-up window. A failure is only logged: the backend's
 * fallback completes the hand-over regardless.
 */
export function useStartupReport(ready: boolean): void {
  const reported = useRef(false);
  useEffect(() => {
    if (!ready || reported.current || !isDesktopShell()) {
      return;
    }
    reported.current = true;
    invoke("startup_ready").catch((error: unknown) => {
      console.error("Tarnwick startup:", errorMessage(error));
    });
  }, [ready]);
}
