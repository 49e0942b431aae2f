import { IconArrowRight, IconGitBranch } from "@tabler/icons-react";
import { useEffect, useRef } from "react";
import type { BranchSwitchOverlay as OverlayState } from "./actionState";

/** The modal layer shown while a checkout runs; Escape and Tab do nothing. */
export function BranchSwitchOverlay({ overlay }: { overlay: OverlayState }) {
  const layer = useRef<HTMLDivElement>(null);
  useEffect(() => layer.current?.focus(), []);
  return (
    <div
      ref={layer}
      className="branch-switch-overlay"
      role="dialog"
      aria-modal="true"
      aria-labelledby="branch-switch-title"
      tabIndex={-1}
      onKeyDown={(event) => {
        if (event.key === "Escape" || event.key === "Tab") {
          event.preventDefault();
          event.stopPropagation();
        }
      }}
    >
      <div className="branch-switch-card">
        <IconGitBranch size={36} aria-hidden="true" className="branch-switch-mascot" />
        <span className="branch-dialog-kicker">Tarnwick</span>
        <h2 id="branch-switch-title">Cambiando de rama</h2>
        <p className="branch-switch-route">
          <code>{overlay.from}</code>
          <IconArrowRight size={14} aria-hidden="true" />
          <code>{overlay.to}</code>
        </p>
        <p className="branch-switch-status" role="status">
          {overlay.stage === "checkout" ? "Actualizando la rama de trabajo…" : "Preparando archivos e historial…"}
        </p>
      </div>
    </div>
  );
}
