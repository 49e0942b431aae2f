// One provider's connection card in Settings › Integraciones.

import { IconLink } from "@tabler/icons-react";
import { useId, useState, type ReactNode } from "react";
import { PanelFailure, PanelInfoPopover, type PanelInfo } from "./PanelParts";
import { panelView, type PanelButton } from "./panelView";
import type { ProviderSpec } from "./providers";
import { useConnectionPanel, type ConnectionPanelOptions } from "./useConnectionPanel";

export interface ConnectionPanelProps<Account> extends ConnectionPanelOptions {
  spec: ProviderSpec<Account>;
  icon: ReactNode;
  info: PanelInfo;
  offlinePicture?: ReactNode;
}

export function ConnectionPanel<Account>({ spec, icon, info, offlinePicture, ...options }: ConnectionPanelProps<Account>) {
  const panel = useConnectionPanel(spec, options);
  const { state } = panel;
  const view = panelView(spec, state);
  const headingId = useId();
  // A picture that failed to load (blocked or gone) gives way to the provider's icon.
  const [brokenAvatar, setBrokenAvatar] = useState<string | null>(null);
  const avatar = view.avatarUrl !== brokenAvatar ? view.avatarUrl : null;
  const run: Record<PanelButton["kind"], () => void> = {
    connect: panel.connect,
    extra: panel.connect,
    open: panel.openPage,
    cancel: panel.cancel,
    disconnect: panel.disconnect,
  };
  const iconOf = (kind: PanelButton["kind"]) =>
    kind === "open" ? <IconLink size={15} aria-hidden="true" /> : kind === "connect" || kind === "extra" ? icon : null;

  return (
    <section id={spec.panelId} className="settings-panel integration-panel" aria-labelledby={headingId} aria-busy={state.checking || state.busy}>
      <header className="settings-panel-header">
        <div className="integration-heading">
          <span className="integration-provider-icon">{icon}</span>
          <h2 id={headingId}>{spec.heading}</h2>
        </div>
        <div className="settings-panel-aside">
          <span className={`integration-badge${view.connected ? " is-connected" : ""}`}>{view.badge}</span>
          <PanelInfoPopover info={info} />
        </div>
      </header>
      <div className="integration-card">
        <span className="integration-card-icon">
          {avatar ? (
            <img src={avatar} alt="" width={36} height={36} referrerPolicy="no-referrer" onError={() => setBrokenAvatar(avatar)} />
          ) : (
            icon
          )}
        </span>
        <div className="integration-card-lines">
          <strong>{view.title}</strong>
          {view.detail && <span>{view.detail}</span>}
          {view.expiry && <span className="integration-expiry">{view.expiry}</span>}
        </div>
      </div>
      {view.buttons.length > 0 && (
        <div className="integration-actions">
          {view.buttons.map((button) => (
            <button
              key={button.kind}
              type="button"
              className={button.kind === "connect" || button.kind === "extra" ? "button-primary" : undefined}
              disabled={button.disabled}
              onClick={run[button.kind]}
            >
              {iconOf(button.kind)}
              {button.label}
            </button>
          ))}
        </div>
      )}
      {state.error && (
        <PanelFailure
          provider={spec.provider}
          failure={state.error}
          retrying={state.checking || state.busy}
          onRetry={panel.retry}
          offlinePicture={offlinePicture}
        />
      )}
      {state.notice && (
        <p className="integration-notice" role="status">
          {state.notice}
        </p>
      )}
    </section>
  );
}
