// The view shown once the provider has created the repository: its heading, the link to
// the provider's page and the closing button.

import { IconCircleCheck, IconExternalLink } from "@tabler/icons-react";
import type { ReactNode } from "react";

/** The created repository's heading, followed by what the panel says and offers about it. */
export function CreatedResult(props: { provider: string; name: string; headingId?: string; children: ReactNode }) {
  return (
    <div className="remote-create-result">
      <div className="remote-create-result-head">
        <IconCircleCheck size={28} aria-hidden="true" />
        <div>
          <p>{`Creado en ${props.provider}`}</p>
          <h3 id={props.headingId}>{props.name}</h3>
        </div>
      </div>
      {props.children}
    </div>
  );
}

/** Opens the created repository's page at the provider. */
export function ProviderPageLink({ text, onOpen }: { text: string; onOpen(): void }) {
  return (
    <button type="button" className="remote-create-repo-link" onClick={onOpen}>
      <IconExternalLink size={14} aria-hidden="true" /> {text}
    </button>
  );
}

/** Closes the panel once nothing is left to do. */
export function DoneAction({ busy, onClose }: { busy: boolean; onClose(): void }) {
  return (
    <div className="remote-create-result-actions">
      <button type="button" className="is-primary" disabled={busy} onClick={onClose}>
        Listo
      </button>
    </div>
  );
}
