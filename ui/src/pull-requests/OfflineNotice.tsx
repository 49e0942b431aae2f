// The notice for a GitHub call that failed for lack of a connection.

import { IconCloudOff } from "@tabler/icons-react";
import { isProviderOffline, type BackendError } from "../shared/backend";

/** Whether a failure is a missing connection to GitHub. */
export const isOffline = (failure: BackendError | null): boolean => failure !== null && isProviderOffline(failure);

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
