import { IconPlus } from "@tabler/icons-react";
import { ActionInfo, CloneDialog, RepositoryActionModal, type CloneRequest } from "../home";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import { CreateRepositoryForm, LocalDestinationTip } from "../workspace";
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
export function RepositoryFormModal({ form, switching, busy, onBusyChange, onClose, onCreated, showMessage, showProgress, runClone, onOpenIntegrations, openLink }: RepositoryFormModalProps) {
  if (form === "clone") {
    return <CloneDialog busy={switching || busy} onClose={onClose} runClone={runClone} onOpenIntegrations={onOpenIntegrations} openLink={openLink} onBusyChange={onBusyChange} />;
  }
  if (form === "create") {
    return (
      <RepositoryActionModal
        mode="create"
        eyebrow="Crear repositorio"
        icon={<IconPlus size={20} aria-hidden="true" />}
        title="Crear un repositorio"
        description="Elige dónde quieres crear tu repositorio."
        busy={busy}
        onClose={() => !switching && !busy && onClose()}
        info={
          <ActionInfo label="Información sobre el destino">
            <LocalDestinationTip />
          </ActionInfo>
        }
      >
        <CreateRepositoryForm
          onCreated={onCreated}
          onCancel={() => !switching && onClose()}
          notifyError={(message, title) => showMessage(title ?? message, "error", title ? message : undefined)}
          onProgress={(progress) => (progress ? void showProgress(progress.title, progress.detail) : undefined)}
          onBusyChange={onBusyChange}
        />
      </RepositoryActionModal>
    );
  }
  return null;
}
