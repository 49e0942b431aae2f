import { IconPlus } from "@tabler/icons-react";
import { useState } from "react";
import { BitbucketCreationPanel, BitbucketDestinationTip } from "../bitbucket";
import { GitHubCreationPanel, GitHubDestinationTip } from "../github";
import { GitLabCreationPanel, GitLabDestinationTip } from "../gitlab";
import { ActionInfo, CloneDialog, RepositoryActionModal, type CloneRequest } from "../home";
import type { CloneOptions } from "../shared/backend/types";
import { BITBUCKET_HOST, GITHUB_HOST, GITLAB_HOST } from "../shared/links";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import {
  CreateRepositoryForm,
  CreationDestinations,
  gitignoreTemplateOptions,
  licenseTemplateOptions,
  LocalDestinationTip,
  type CreationDestination,
} from "../workspace";
import type { RepositoryForm } from "./useWindowLayers";

export interface RepositoryFormModalProps {
  form: RepositoryForm | null;
  switching: boolean;
  busy: boolean;
  onBusyChange: (busy: boolean) => void;
  onClose: () => void;
  onCreated: (root: string) => void;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  /** The window's clone flow; rejects with the failure's text. */
  runClone: (request: CloneRequest) => Promise<void>;
  /** Opens the Integrations page of the settings (the clone dialog's provider sources). */
  onOpenIntegrations?: () => void;
  openLink?: (url: string, label: string) => void;
}

/** The clone or create form of the repository chooser. */
export function RepositoryFormModal(props: RepositoryFormModalProps) {
  const { form, switching, busy, onBusyChange, onClose, runClone, onOpenIntegrations, openLink } = props;
  if (form === "clone") {
    return <CloneDialog busy={switching || busy} onClose={onClose} runClone={runClone} onOpenIntegrations={onOpenIntegrations} openLink={openLink} onBusyChange={onBusyChange} />;
  }
  if (form === "create") return <CreateRepositoryDialog {...props} />;
  return null;
}

/** What every provider panel of the creation dialog is given by the dialog. */
export interface CreationPanelHost {
  /** The panel's destination is the chosen one. */
  active: boolean;
  /** A creation runs somewhere in the dialog. */
  busy: boolean;
  onBusyChange: (busy: boolean) => void;
  /** Closes the dialog; ignored while it is busy. */
  onClose: () => void;
}

/** "Crear un repositorio": the destination list and the panel of the chosen destination. */
function CreateRepositoryDialog({ switching, busy, onBusyChange, onClose, onCreated, showMessage, showProgress, runClone, onOpenIntegrations, openLink }: RepositoryFormModalProps) {
  const [chosen, setChosen] = useState("local");
  const blocked = switching || busy;
  const close = () => !blocked && onClose();
  const host = (active: boolean): CreationPanelHost => ({ active, busy: blocked, onBusyChange, onClose: close });
  // Leads to the account connections; the dialog closes first, and not while a creation runs.
  const connect = () => {
    if (blocked) return;
    onClose();
    onOpenIntegrations?.();
  };
  /** Opens a provider's page in the browser; `label` names it in the notices. */
  const open = (label: string) => (url: string) => openLink?.(url, label);
  /** Clones a created repository and opens it in a tab (which closes the dialog). */
  const clone = (provider: CloneRequest["provider"]) => (url: string, destination: string, name: string, options: CloneOptions) =>
    runClone({ url, destination, folderName: name, options, provider });
  // One entry per destination, in the order of the list. A provider panel takes `host(active)`
  // and the provider's `connect`, `open(label)` and `clone(provider)`.
  const destinations: CreationDestination[] = [
    {
      key: "local",
      label: "En este equipo",
      region: "Crear un repositorio en este equipo",
      info: <LocalDestinationTip />,
      panel: () => (
        <CreateRepositoryForm
          onCreated={onCreated}
          onCancel={() => !switching && onClose()}
          notifyError={(message, title) => showMessage(title ?? message, "error", title ? message : undefined)}
          onProgress={(progress) => (progress ? void showProgress(progress.title, progress.detail) : undefined)}
          onBusyChange={onBusyChange}
        />
      ),
    },
    {
      key: "github",
      label: GITHUB_HOST,
      region: "Crear un repositorio en GitHub",
      info: <GitHubDestinationTip />,
      panel: (active) => <GitHubCreationPanel {...host(active)} onConnectGitHub={connect} onOpenGitHub={open("Repositorio de GitHub")} onClone={clone("other")} />,
    },
    {
      key: "gitlab",
      label: GITLAB_HOST,
      region: "Crear un repositorio en GitLab",
      info: <GitLabDestinationTip />,
      panel: (active) => <GitLabCreationPanel {...host(active)} onConnectGitLab={connect} onOpenGitLab={open("Proyecto de GitLab")} onClone={clone("gitlab")} />,
    },
    {
      key: "bitbucket",
      label: BITBUCKET_HOST,
      region: "Crear un repositorio en Bitbucket",
      info: <BitbucketDestinationTip />,
      panel: (active) => (
        <BitbucketCreationPanel
          {...host(active)}
          onConnectBitbucket={connect}
          onOpenBitbucket={open("Repositorio de Bitbucket")}
          onClone={clone("bitbucket")}
          gitignoreOptions={gitignoreTemplateOptions}
          licenseOptions={licenseTemplateOptions}
        />
      ),
    },
  ];
  const current = destinations.find((destination) => destination.key === chosen) ?? destinations[0];

  return (
    <RepositoryActionModal
      mode="create"
      eyebrow="Crear repositorio"
      icon={<IconPlus size={20} aria-hidden="true" />}
      title="Crear un repositorio"
      description="Elige dónde quieres crear tu repositorio."
      initialFocusId="create-repository-name"
      busy={blocked}
      onClose={close}
      info={<ActionInfo label="Información sobre el destino">{current.info}</ActionInfo>}
    >
      <CreationDestinations destinations={destinations} chosen={current.key} onChoose={setChosen} busy={blocked} />
    </RepositoryActionModal>
  );
}
