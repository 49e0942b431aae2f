// The GitLab destination of the repository-creation dialog: whether an account may create
// projects, the creation form, and the created project (with a clone into a local folder).

import { IconBrandGitlab } from "@tabler/icons-react";
import type { CloneOptions } from "../shared/backend/types";
import { AlertIcon, CloneNextStep, CreatedResult, DoneAction, LoadingIcon, ProviderPageLink, StateView } from "../shared/creation";
import { GitLabProjectForm } from "./GitLabProjectForm";
import { useGitLabCreation, type GitLabCreation } from "./useGitLabCreation";

export interface GitLabCreationPanelProps {
  active: boolean;
  busy: boolean;
  onBusyChange(busy: boolean): void;
  onClose(): void;
  onConnectGitLab(): void;
  onOpenGitLab(url: string): void;
  onClone(url: string, destination: string, name: string, options: CloneOptions): Promise<void>;
}

export function GitLabCreationPanel(props: GitLabCreationPanelProps) {
  const creation = useGitLabCreation(props);
  const { account, createdProject, values } = creation;

  if (props.active && creation.checking) {
    return (
      <StateView icon={<LoadingIcon />} status>
        <p>Comprobando la sesión de GitLab…</p>
      </StateView>
    );
  }
  if (creation.statusError !== "") {
    return (
      <StateView icon={<AlertIcon />} title="No se pudo comprobar GitLab." error>
        <p>{creation.statusError}</p>
      </StateView>
    );
  }
  if (!account) {
    return (
      <StateView
        icon={<IconBrandGitlab size={28} aria-hidden="true" />}
        title={creation.configured ? "Conecta GitLab para crear proyectos" : "GitLab no está configurado"}
        action={
          <button type="button" className="is-primary" onClick={props.onConnectGitLab}>
            Abrir Integraciones
          </button>
        }
      >
        <p>
          {creation.configured
            ? "La sesión se configura en Ajustes → Integraciones."
            : "Configura la aplicación OAuth de GitLab en Ajustes → Integraciones."}
        </p>
      </StateView>
    );
  }
  if (!creation.canCreateProjects) {
    return (
      <StateView
        icon={<IconBrandGitlab size={28} aria-hidden="true" />}
        title="Actualiza los permisos de GitLab"
        action={
          <button type="button" className="is-primary" onClick={props.onConnectGitLab}>
            Actualizar permisos
          </button>
        }
      >
        <p>
          Esta sesión solo puede consultar y clonar. Reconecta GitLab y autoriza el alcance <code>api</code> para crear proyectos; Tarnwick solo
          enviará la creación que confirmes.
        </p>
      </StateView>
    );
  }
  if (createdProject && values.openAfterCreate && (creation.cloning || props.busy)) {
    return (
      <StateView icon={<LoadingIcon />} title="Proyecto creado en GitLab" status>
        <p>
          Clonando <code>{createdProject.pathWithNamespace}</code> para abrirlo en Tarnwick…
        </p>
      </StateView>
    );
  }
  if (createdProject) return <GitLabResult creation={creation} {...props} />;
  return <GitLabProjectForm creation={creation} busy={props.busy} onClose={props.onClose} />;
}

function GitLabResult({ creation, busy, onClose, onOpenGitLab }: { creation: GitLabCreation } & GitLabCreationPanelProps) {
  const { createdProject: project, values } = creation;
  if (!project) return null;
  const kind = project.visibility === "private" ? "privado" : "público";
  const tail = values.openAfterCreate
    ? " No se pudo abrir la copia local automáticamente; puedes reintentar el clonado."
    : " Solo se creó en GitLab; no se descargó ni se creó una carpeta local.";
  return (
    <CreatedResult provider="GitLab" name={project.pathWithNamespace} headingId="gitlab-create-success-heading">
      <p>
        El proyecto {kind} ya existe en GitLab.{tail}
      </p>
      <ProviderPageLink text="Abrir proyecto en GitLab" onOpen={() => onOpenGitLab(project.webUrl)} />
      {creation.warning !== "" ? (
        <div className="remote-create-initialization-warning" role="status">
          <strong>El proyecto quedó creado.</strong>
          <p>{creation.warning}</p>
        </div>
      ) : null}
      {values.openAfterCreate && creation.cloneError !== "" ? (
        <CloneNextStep
          title="El proyecto remoto está creado"
          text="El clonado usa la sesión segura de GitLab. Puedes corregir la carpeta o volver a intentarlo."
          destinationId="gitlab-create-clone-directory"
          destination={values.destination}
          onDestination={(value) => creation.type("destination", value)}
          onBrowse={() => void creation.browse()}
          browsing={creation.browsing}
          busy={busy}
          cloneError={creation.cloneError}
          retrying={creation.cloning || busy}
          onDone={onClose}
          onRetry={creation.retryClone}
        />
      ) : (
        <DoneAction busy={busy} onClose={onClose} />
      )}
    </CreatedResult>
  );
}

/** The dialog's information tip while GitLab is the chosen destination. */
export function GitLabDestinationTip() {
  return (
    <div className="workspace-destination-tip">
      <strong>Crear en GitLab</strong>
      <p>El proyecto se crea con tu sesión de GitLab, en tu espacio personal o en un grupo.</p>
      <p>«Crear y abrir» también lo clona en la carpeta elegida y abre la copia en Tarnwick. No sube archivos locales.</p>
    </div>
  );
}
