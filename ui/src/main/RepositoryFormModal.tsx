import { IconCloudDownload, IconPlus } from "@tabler/icons-react";
import { ActionInfo, RepositoryActionModal } from "../home";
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
}

/** The clone or create form of the repository chooser. */
export function RepositoryFormModal({ form, switching, busy, onBusyChange, onClose, onCreated, showMessage, showProgress }: RepositoryFormModalProps) {
  if (form === "clone") {
    return (
      <RepositoryActionModal
        mode="clone"
        eyebrow="Git remoto"
        icon={<IconCloudDownload size={20} aria-hidden="true" />}
        title="Clonar un repositorio"
        description="Elige una cuenta o pega una URL para clonar en tu equipo."
        busy={false}
        onClose={() => !switching && onClose()}
      >
        <div className="settings-slot" data-slot="clone-form" />
      </RepositoryActionModal>
    );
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
