// "Crear un repositorio en GitHub": the GitHub destination of the
// repository-creation dialog.

import { IconBrandGithub, IconCircleCheck, IconExternalLink, IconLoader2 } from "@tabler/icons-react";
import { GitHubCreationForm } from "./GitHubCreationForm";
import { DEFAULT_CREATION_SERVICES, useGitHubCreation, type CreationServices, type GitHubClone, type GitHubCreation } from "./useGitHubCreation";
import "./github.css";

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
  if (creation.created) return <CreatedView creation={creation} onClose={onClose} onOpenGitHub={onOpenGitHub} />;
  if (creation.checking) {
    return (
      <p className="gh-progress" role="status">
        <IconLoader2 size={15} aria-hidden="true" className="gh-spin" /> Comprobando la sesión de GitHub…
      </p>
    );
  }
  if (creation.checkError !== null) {
    return (
      <div className="gh-alert" role="alert">
        <strong>No se pudo comprobar GitHub.</strong>
        <p>{creation.checkError}</p>
      </div>
    );
  }
  if (creation.account === null) {
    return (
      <div className="gh-connect">
        <IconBrandGithub size={26} aria-hidden="true" />
        <h3>Conecta GitHub para crear repositorios</h3>
        <p>La sesión se configura en Ajustes → Integraciones.</p>
        <button type="button" className="primary-button" onClick={() => onConnectGitHub?.()}>
          Abrir Integraciones
        </button>
      </div>
    );
  }
  return <GitHubCreationForm creation={creation} account={creation.account} onClose={onClose} />;
}

function CreatedView({ creation, onClose, onOpenGitHub }: { creation: GitHubCreation; onClose: () => void; onOpenGitHub?: (url: string) => void }) {
  const { repository, openAfter } = creation.created ?? { repository: null, openAfter: false };
  if (repository === null) return null;
  if (creation.cloning && creation.cloneError === null) {
    return (
      <div className="gh-result" role="status">
        <strong>Repositorio creado en GitHub</strong>
        <p>
          Clonando <code>{repository.fullName}</code> para abrirlo en Tarnwick…
        </p>
      </div>
    );
  }
  const fields = creation.fields;
  return (
    <div className="gh-result">
      <p className="settings-eyebrow">
        <IconCircleCheck size={14} aria-hidden="true" /> Creado en GitHub
      </p>
      <h3>{repository.fullName}</h3>
      <p>
        El repositorio {repository.private ? "privado" : "público"} ya existe en GitHub.
        {openAfter ? " No se pudo abrir la copia local automáticamente; puedes reintentar el clonado." : " Solo se creó en GitHub; no se descargó ni se creó una carpeta local."}
      </p>
      <button type="button" onClick={() => onOpenGitHub?.(repository.htmlUrl)}>
        <IconExternalLink size={14} aria-hidden="true" /> Abrir repositorio en GitHub
      </button>
      {creation.cloneError !== null && (
        <div className="gh-clone-retry">
          <strong>El repositorio remoto está creado</strong>
          <p>El clonado usa las credenciales Git configuradas en tu equipo. Puedes corregir la carpeta o volver a intentarlo.</p>
          <label className="gh-field">
            <span>Carpeta de destino</span>
            <span className="gh-row">
              <input type="text" value={fields.destination} disabled={creation.running} onChange={(event) => fields.setDestination(event.target.value)} />
              <button type="button" disabled={creation.running || creation.browsing} onClick={() => void creation.browse()}>
                {creation.browsing ? "Abriendo…" : "Examinar"}
              </button>
            </span>
          </label>
          <div className="gh-alert" role="alert">
            <strong>No se pudo clonar.</strong>
            <p>{creation.cloneError}</p>
          </div>
        </div>
      )}
      <div className="gh-actions">
        <button type="button" disabled={creation.running} onClick={onClose}>
          Listo
        </button>
        {creation.cloneError !== null && (
          <button type="button" className="primary-button" disabled={creation.running || fields.destination.trim() === ""} onClick={() => void creation.retryClone()}>
            {creation.cloning ? "Clonando…" : "Reintentar y abrir"}
          </button>
        )}
      </div>
    </div>
  );
}

/** The dialog's information tip while GitHub is the chosen destination. */
export function GitHubDestinationTip() {
  return (
    <>
      <strong>Crear en tu cuenta de GitHub</strong>
      <p>README, .gitignore y licencia se agregan al repositorio remoto según tus selecciones.</p>
      <p>«Crear y abrir» también lo clona en la carpeta elegida y abre la copia en Tarnwick. No sube archivos locales.</p>
    </>
  );
}
