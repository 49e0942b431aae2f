// Settings › Integraciones: the three connection panels, one below the other,
// each loaded the first time the section is shown.

import { lazy, Suspense, type ReactNode } from "react";
import type { OpenExternalLink } from "../shared/links";

export interface IntegrationPanelProps {
  /** The frame's allow-listed opener, for the providers' authorisation pages. */
  openExternalLink?: OpenExternalLink;
  /** The picture of the notice shown when a provider cannot be reached. */
  offlinePicture?: ReactNode;
}

const panels = [
  { key: "github", waiting: "Cargando integración de GitHub…", Panel: lazy(() => import("./GitHubIntegrationPanel")) },
  { key: "gitlab", waiting: "Cargando integración de GitLab…", Panel: lazy(() => import("./GitLabIntegrationPanel")) },
  { key: "bitbucket", waiting: "Cargando integración de Bitbucket…", Panel: lazy(() => import("./BitbucketIntegrationPanel")) },
];

export function IntegrationsSection(props: IntegrationPanelProps) {
  return (
    <div className="integrations-stack">
      {panels.map(({ key, waiting, Panel }) => (
        <Suspense key={key} fallback={<p className="integration-loading">{waiting}</p>}>
          <Panel {...props} />
        </Suspense>
      ))}
    </div>
  );
}
