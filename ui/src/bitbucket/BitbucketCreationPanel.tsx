// The Bitbucket destination of the repository-creation dialog: whether an account is connected,
// the creation form, and the created repository (with a clone into a local folder).

import { IconBrandBitbucket } from "@tabler/icons-react";
import type { CloneOptions } from "../shared/backend/types";
import { AlertIcon, CloneNextStep, CreatedResult, DoneAction, LoadingIcon, ProviderPageLink, StateView, type SelectOption } from "../shared/creation";
import { BitbucketRepositoryForm } from "./BitbucketRepositoryForm";
import { useBitbucketCreation, type BitbucketCreation } from "./useBitbucketCreation";

export interface BitbucketCreationPanelProps {
  active: boolean;
  busy: boolean;
  onBusyChange(busy: boolean): void;
  onClose(): void;
  onConnectBitbucket(): void;
  onOpenBitbucket(url: string): void;
  onClone(url: string, destination: string, name: string, options: CloneOptions): Promise<void>;
  /** The interface's .gitignore and licence lists, each led by its empty "no file" entry. */
  gitignoreOptions: readonly SelectOption[];
  licenseOptions: readonly SelectOption[];
  currentYear?(): number;
}

export function BitbucketCreationPanel(props: BitbucketCreationPanelProps) {
  const creation = useBitbucketCreation(props);
  const { account, createdRepository, values } = creation;
  const connectButton = (
    <button type="button" className="is-primary" onClick={props.onConnectBitbucket}>
      Abrir Integraciones
    </button>
  );

  if (props.active && (creation.loading || !creation.loaded)) {
    return (
      <StateView icon={<LoadingIcon />} status>
        <p>Comprobando Bitbucket y workspaces…</p>
      </StateView>
    );
  }
  if (creation.error !== "" && !account) {
    return (
      <StateView icon={<AlertIcon />} title="No se pudo comprobar Bitbucket." action={connectButton} error>
        <p>{creation.error}</p>
      </StateView>
    );
  }
  if (account && createdRepository && values.openAfterCreate && (creation.cloning || props.busy)) {
    return (
      <StateView icon={<LoadingIcon />} title="Repositorio creado en Bitbucket" status>
        <p>
          Clonando <code>{createdRepository.fullName}</code> para abrirlo en Tarnwick…
        </p>
      </StateView>
    );
  }
  if (account && createdRepository) return <BitbucketResult creation={creation} {...props} />;
  if (account) return <BitbucketRepositoryForm creation={creation} {...props} />;
  return (
    <StateView icon={<IconBrandBitbucket size={28} aria-hidden="true" />} title="Conecta Bitbucket para crear repositorios" action={connectButton}>
      <p>La conexión se configura en Ajustes → Integraciones.</p>
    </StateView>
  );
}

function BitbucketResult({ creation, busy, onClose, onOpenBitbucket }: { creation: BitbucketCreation } & BitbucketCreationPanelProps) {
  const { createdRepository: repository, values, cloneError } = creation;
  if (!repository) return null;
  const kind = repository.isPrivate ? "privado" : "público";
  const sentence =
    values.openAfterCreate && cloneError === ""
      ? "El repositorio se creó y abrió en Tarnwick."
      : `El repositorio ${kind} ya existe en Bitbucket.${
          values.openAfterCreate ? " No se pudo abrir la copia local automáticamente; puedes reintentar el clonado." : " No se descargó una copia local."
        }`;
  return (
    <CreatedResult provider="Bitbucket" name={repository.fullName} headingId="bitbucket-create-success-heading">
      <p>{sentence}</p>
      {creation.warning !== "" ? (
        <div className="remote-create-initialization-warning" role="alert">
          <strong>El repositorio sí se creó.</strong>
          <p>{creation.warning}</p>
        </div>
      ) : null}
      <ProviderPageLink text="Abrir repositorio en Bitbucket" onOpen={() => onOpenBitbucket(repository.webUrl)} />
      {values.openAfterCreate && cloneError !== "" ? (
        <CloneNextStep
          title="El repositorio remoto está creado"
          text="El clonado usa las credenciales Git configuradas en tu equipo. Puedes corregir la carpeta o reintentarlo."
          destinationId="bitbucket-create-destination"
          destination={values.destination}
          onDestination={creation.typeDestination}
          onBrowse={() => void creation.browse()}
          browsing={creation.browsing}
          busy={busy}
          cloneError={cloneError}
          retrying={busy}
          onDone={onClose}
          onRetry={creation.retryClone}
        />
      ) : (
        <DoneAction busy={busy} onClose={onClose} />
      )}
    </CreatedResult>
  );
}

/** The dialog's information tip while Bitbucket is the chosen destination. */
export function BitbucketDestinationTip() {
  return (
    <div className="workspace-destination-tip">
      <strong>Crear en Bitbucket</strong>
      <p>El repositorio se crea en el workspace elegido; README, .gitignore y licencia forman su primer commit.</p>
      <p>«Crear y abrir» también lo clona en la carpeta elegida y abre la copia en Tarnwick. No sube archivos locales.</p>
    </div>
  );
}
