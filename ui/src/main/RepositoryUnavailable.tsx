// The main area of a tab whose repository cannot be opened: why, where it
// was looked for, and the ways out (try again, close the tab, forget it).

import { IconAlertTriangle } from "@tabler/icons-react";
import type { UnavailableRepository } from "../session";
import { sameRepositoryPath, type SavedRepository } from "../shared/repository";
import "./unavailable.css";

export interface RepositoryUnavailableProps {
  repository: UnavailableRepository;
  saved: readonly SavedRepository[];
  /** The saved path being forgotten, if any. */
  removing: string | null;
  switching: boolean;
  onRetry: () => void;
  onCloseTab: () => void;
  onForget: (path: string) => void;
}

export function RepositoryUnavailable({ repository, saved, removing, switching, onRetry, onCloseTab, onForget }: RepositoryUnavailableProps) {
  const savedEntry = saved.find((entry) => sameRepositoryPath(entry.path, repository.root));
  return (
    <section className="repository-unavailable" aria-labelledby="repository-unavailable-title">
      <IconAlertTriangle className="repository-unavailable-icon" size={28} aria-hidden="true" />
      <p className="settings-eyebrow">Repositorio no disponible</p>
      <h2 id="repository-unavailable-title">No se puede abrir «{repository.name}»</h2>
      <p className="repository-unavailable-message" role="alert">
        {repository.message}
      </p>
      <code className="repository-unavailable-path">{repository.root}</code>
      <p className="repository-unavailable-hint">Si moviste o renombraste la carpeta, cierra esta pestaña y ábrela desde su nueva ubicación.</p>
      <div className="repository-unavailable-actions">
        <button type="button" onClick={onCloseTab}>
          Cerrar pestaña
        </button>
        {savedEntry && (
          <button type="button" className="is-danger" disabled={removing !== null} onClick={() => onForget(savedEntry.path)}>
            Quitar de recientes
          </button>
        )}
        <button type="button" disabled={switching} onClick={onRetry}>
          Reintentar
        </button>
      </div>
    </section>
  );
}
