// The notice for a GitHub call that failed for lack of a connection.

import { IconCloudOff } from "@tabler/icons-react";
import { providerFailureNotice } from "../shared/backend";

/** Whether a failure text reads as a missing connection to GitHub. */
export const isOffline = (text: string | null): boolean => text !== null && providerFailureNotice("GitHub", text).kind === "offline";

export function OfflineNotice({ text, onRetry, retrying = false }: { text: string; onRetry?: () => void; retrying?: boolean }) {
  return (
    <div className="pr-offline" role="alert">
      <IconCloudOff size={18} aria-hidden="true" />
      <div>
        <strong>Sin conexión con GitHub</strong>
        <p>{text}</p>
      </div>
      {onRetry && (
        <button type="button" disabled={retrying} onClick={onRetry}>
          {retrying ? "Comprobando…" : "Reintentar"}
        </button>
      )}
    </div>
  );
}
