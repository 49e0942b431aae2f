import { IconCloudDownload, IconCloudUpload, IconDownload } from "@tabler/icons-react";
import type { ReactNode } from "react";
import type { SyncAction } from "./messages";
import type { SyncButton } from "./buttons";

export interface SyncBarProps {
  buttons: Record<SyncAction, SyncButton>;
  onRun: (action: SyncAction) => void;
}

const ICONS: Record<SyncAction, ReactNode> = {
  fetch: <IconDownload size={15} aria-hidden="true" />,
  pull: <IconCloudDownload size={15} aria-hidden="true" />,
  push: <IconCloudUpload size={15} aria-hidden="true" />,
};

/** The Fetch, Pull and Push buttons of the command bar. */
export function SyncBar({ buttons, onRun }: SyncBarProps) {
  return (
    <div className="command-bar-group sync-bar" role="group" aria-label="Sincronización">
      {(["fetch", "pull", "push"] as const).map((action) => (
        <button
          key={action}
          type="button"
          data-sync={action}
          aria-label={buttons[action].label}
          title={buttons[action].title}
          disabled={buttons[action].disabled}
          onClick={() => onRun(action)}
        >
          {ICONS[action]} <span className="command-bar-label">{buttons[action].label}</span>
        </button>
      ))}
    </div>
  );
}
