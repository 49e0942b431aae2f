// "Crear un repositorio en GitHub": the GitHub destination of the
// repository-creation dialog.

import { IconBrandGithub } from "@tabler/icons-react";
import { AlertIcon, CloneNextStep, CreatedResult, DoneAction, LoadingIcon, ProviderPageLink, StateView } from "../shared/creation";
import { GitHubCreationForm } from "./GitHubCreationForm";
import { DEFAULT_CREATION_SERVICES, useGitHubCreation, type CreationServices, type GitHubClone, type GitHubCreation } from "./useGitHubCreation";

export interface GitHubCreationPanelProps {
  /** GitHub is the chosen destination. */
  active: boolean;
  /** The dialog's busy flag; the panel raises it while it creates and clones. */
  busy: boolean;
  onBusyChange: (busy: boolean) => void;
  onClose: () => void;
  /** The window's clone action. */
  onClone: GitHubClone;
  /** Opens a GitHub page (the new repository) in the browser. */
  onOpenGitHub?: (url: string) => void;
  /** Closes the dialog and opens Settings → Integrations. */
  onConnectGitHub?: () => void;
  services?: CreationServices;
}

export function GitHubCreationPanel({ active, busy, onBusyChange, onClose, onClone, onOpenGitHub, onConnectGitHub, services = DEFAULT_CREATION_SERVICES }: GitHubCreationPanelProps) {
  const creation = useGitHubCreation({ active, busy, onBusyChange, onClone, services });
  const { created } = creation;
  if (created && created.openAfter && creation.cloning && creation.cloneError === null) {
    return (
      <StateView icon={<LoadingIcon />} title="Repositorio creado en GitHub" status>
        <p>
          Clonando <code>{created.repository.fullName}</code> para abrirlo en Tarnwick…
        </p>
      </StateView>
    );
  }
  if (created) return <CreatedView creation={creation} onClose={onClose} onOpenGitHub={onOpenGitHub} />;
  if (creation.checking) {
    return (
      <StateView icon={<LoadingIcon />} status>
        <p>Comprobando la sesión de GitHub…</p>
      </StateView>
    );
  }
  if (creation.checkError !== null) {
    return (
      <StateView icon={<AlertIcon />} title="No se pudo comprobar GitHub." error>
        <p>{creation.checkError}</p>
      </StateView>
    );
  }
  if (creation.account === null) {
    return (
      <StateView
        icon={<IconBrandGithub size={28} aria-hidden="true" />}
        title="Conecta GitHub para crear repositorios"
        action={
          <button type="button" className="is-primary" onClick={() => onConnectGitHub?.()}>
            Abrir Integraciones
          </button>
        }
      >
        <p>La sesión se configura en Ajustes → Integraciones.</p>
      </StateView>
    );
  }
  return <GitHubCreationForm creation={creation} account={creation.account} onClose={onClose} />;
}

function CreatedView({ creation, onClose, onOpenGitHub }: { creation: GitHubCreation; onClose: () => void; onOpenGitHub?: (url: string) => void }) {
  if (!creation.created) return null;
  const { repository, openAfter } = creation.created;
  const fields = creation.fields;
  const tail = openAfter
    ? " No se pudo abrir la copia local automáticamente; puedes reintentar el clonado."
    : " Solo se creó en GitHub; no se descargó ni se creó una carpeta local.";
  return (
    <CreatedResult provider="GitHub" name={repository.fullName}>
      <p>
        El repositorio {repository.private ? "privado" : "público"} ya existe en GitHub.{tail}
      </p>
      <ProviderPageLink text="Abrir repositorio en GitHub" onOpen={() => onOpenGitHub?.(repository.htmlUrl)} />
      {creation.cloneError !== null ? (
        <CloneNextStep
          title="El repositorio remoto está creado"
          text="El clonado usa las credenciales Git configuradas en tu equipo. Puedes corregir la carpeta o volver a intentarlo."
          destinationId="github-create-clone-directory"
          destination={fields.destination}
          onDestination={fields.setDestination}
          onBrowse={() => void creation.browse()}
          browsing={creation.browsing}
          busy={creation.running}
          cloneError={creation.cloneError}
          retrying={creation.cloning}
          onDone={onClose}
          onRetry={() => void creation.retryClone()}
        />
      ) : (
        <DoneAction busy={creation.running} onClose={onClose} />
      )}
    </CreatedResult>
  );
}

/** The dialog's information tip while GitHub is the chosen destination. */
export function GitHubDestinationTip() {
  return (
    <div className="workspace-destination-tip">
      <strong>Crear en tu cuenta de GitHub</strong>
      <p>README, .gitignore y licencia se agregan al repositorio remoto según tus selecciones.</p>
      <p>«Crear y abrir» también lo clona en la carpeta elegida y abre la copia en Tarnwick. No sube archivos locales.</p>
    </div>
  );
}
