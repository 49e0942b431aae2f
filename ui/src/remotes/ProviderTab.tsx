// A provider tab of the add dialog: the project's repository on that
// provider, found among the local remotes, and the state of the account.

import { IconRefresh } from "@tabler/icons-react";
import { useEffect, useState } from "react";
import { errorMessage } from "../shared/backend";
import { remoteClient, type ProviderRepositories } from "../shared/backend/clients/remotes";
import type { Provider } from "../shared/links";
import type { GitRemote } from "../shared/repository";
import { ForkList, type ForkCreation } from "./ForkList";
import { projectRepository } from "./remoteForm";

export const PROVIDER_TABS = ["url", "github", "gitlab", "bitbucket"] as const;
export type RemoteTab = (typeof PROVIDER_TABS)[number];

const PROVIDERS: Record<Exclude<RemoteTab, "url">, Provider> = { github: "GitHub", gitlab: "GitLab", bitbucket: "Bitbucket" };

type Load = { status: "loading" } | { status: "disconnected" } | ({ status: "ready"; account: string } & ProviderRepositories) | { status: "error"; error: string };

export interface ProviderTabProps {
  provider: Exclude<RemoteTab, "url">;
  remotes: readonly GitRemote[];
  onUseUrl: () => void;
  openIntegrations: () => void;
  /** The URL of the chosen fork in the chosen protocol, or null. */
  onSelectUrl: (url: string | null) => void;
  busy: boolean;
  /** Creating a GitHub fork and adding it. */
  creation: ForkCreation;
}

export function ProviderTab({ provider: tab, remotes, onUseUrl, openIntegrations, onSelectUrl, busy, creation }: ProviderTabProps) {
  const provider = PROVIDERS[tab];
  const project = projectRepository(remotes, provider);
  const [refresh, setRefresh] = useState(0);
  const [load, setLoad] = useState<Load>({ status: "loading" });
  const fullName = project?.fullName ?? null;

  useEffect(() => {
    if (fullName === null) return;
    let current = true;
    setLoad({ status: "loading" });
    remoteClient.providerRepositories(provider).then(
      (answer) => current && setLoad(answer.account === null ? { status: "disconnected" } : { ...answer, status: "ready", account: answer.account }),
      (error: unknown) => current && setLoad({ status: "error", error: errorMessage(error) || "No se pudo completar la solicitud." }),
    );
    // A load that a newer one replaced is dropped.
    return () => {
      current = false;
    };
  }, [provider, fullName, refresh]);

  const account = load.status === "ready" ? ` · cuenta ${provider === "GitHub" ? "@" : ""}${load.account}` : "";
  return (
    <div className="remote-provider-tab">
      <div className="remote-provider-head">
        <div>
          <h3>{provider} · Forks del repositorio</h3>
          <p className="remote-muted">
            {project ? `${project.fullName} · remoto ${project.remoteName}${account}` : "No se detectó un repositorio de este proveedor en los remotos locales."}
          </p>
        </div>
        {project && (
          <button type="button" className="icon-button" title="Actualizar forks" aria-label="Actualizar forks" disabled={load.status === "loading"} onClick={() => setRefresh(refresh + 1)}>
            <IconRefresh size={15} aria-hidden="true" />
          </button>
        )}
      </div>
      {!project ? (
        <div className="remote-provider-empty">
          <strong>Este repo no tiene un remoto de {provider}</strong>
          <p>Para añadir otro repositorio sin relación de fork, usa la opción URL.</p>
          <button type="button" onClick={onUseUrl}>
            Añadir por URL
          </button>
        </div>
      ) : load.status === "loading" ? (
        <p className="remote-muted">Buscando forks de {project.fullName}…</p>
      ) : load.status === "disconnected" ? (
        <div className="remote-provider-empty">
          <strong>Conecta tu cuenta de {provider}</strong>
          <p>La integración buscará forks de {project.fullName}; no mostrará el resto de tus repositorios.</p>
          <button type="button" onClick={openIntegrations}>
            Abrir integraciones
          </button>
        </div>
      ) : load.status === "error" ? (
        <div className="remote-provider-empty">
          <p className="remote-error">{load.error}</p>
          <button type="button" onClick={() => setRefresh(refresh + 1)}>
            Reintentar
          </button>
        </div>
      ) : (
        <ForkList
          key={`${fullName}-${refresh}`}
          github={provider === "GitHub" ? { account: load.account, organizations: load.organizations, organizationsError: load.organizationsError, creation } : null}
          project={project} entries={load.entries} remotes={remotes} onSelectUrl={onSelectUrl} busy={busy} />
      )}
    </div>
  );
}
