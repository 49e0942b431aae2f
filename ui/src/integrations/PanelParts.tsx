// Small pieces of the connection panels: the information popover and the
// notice shown when a provider cannot be reached.

import { IconInfoCircle } from "@tabler/icons-react";
import { useId, useState, type ReactNode } from "react";
import { providerFailureNotice, type BackendError, type ProviderName } from "../shared/backend/errors";

export interface PanelInfo {
  label: string;
  title: string;
  paragraphs: readonly ReactNode[];
}

export function PanelInfoPopover({ info }: { info: PanelInfo }) {
  const [open, setOpen] = useState(false);
  const id = useId();
  return (
    <div className="settings-info">
      <button
        type="button"
        className="settings-info-trigger"
        aria-label={info.label}
        title={info.label}
        aria-expanded={open}
        aria-controls={id}
        onClick={() => setOpen((value) => !value)}
        onKeyDown={(event) => {
          if (event.key === "Escape" && open) {
            event.stopPropagation();
            setOpen(false);
          }
        }}
      >
        <IconInfoCircle size={14} aria-hidden="true" />
      </button>
      {open && (
        <div className="settings-info-content" id={id} role="note">
          <strong>{info.title}</strong>
          {info.paragraphs.map((paragraph, index) => (
            <p key={index}>{paragraph}</p>
          ))}
        </div>
      )}
    </div>
  );
}

export interface PanelFailureProps {
  provider: ProviderName;
  failure: BackendError;
  retrying: boolean;
  onRetry: () => void;
  /** The offline picture the main window hands in. */
  offlinePicture?: ReactNode;
}

/** A failure under the card: the offline notice with a retry when the provider is unreachable, else an alert. */
export function PanelFailure({ provider, failure, retrying, onRetry, offlinePicture }: PanelFailureProps) {
  const notice = providerFailureNotice(provider, failure);
  if (notice.kind === "alert") {
    return (
      <p className="integration-error" role="alert">
        {notice.text}
      </p>
    );
  }
  return (
    <div className="integration-offline" role="alert">
      {offlinePicture && <div className="integration-offline-picture">{offlinePicture}</div>}
      <div className="integration-offline-text">
        <strong>{notice.title}</strong>
        <p>{notice.text}</p>
        <button type="button" onClick={onRetry} disabled={retrying}>
          {retrying ? notice.retryingLabel : notice.retryLabel}
        </button>
      </div>
    </div>
  );
}
