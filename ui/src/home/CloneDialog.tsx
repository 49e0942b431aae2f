import { IconCloudDownload } from "@tabler/icons-react";
import { useEffect, useState } from "react";
import { errorMessage } from "../shared/backend";
import { cloneClient } from "../shared/backend/clients/clone";
import { openDialog } from "../shared/bridge";
import { ActionInfo } from "./ActionInfo";
import { destinationHint, folderNameFromUrl, urlProblem } from "./cloneForm";
import { isCloneUrl } from "./cloneRequest";
import { RepositoryActionModal } from "./RepositoryActionModal";
import type { CloneRequest } from "./useCloneFlow";

export interface CloneDialogProps {
  /** A clone, a repository creation or an opening runs. */
  busy: boolean;
  onClose: () => void;
  /** The window's clone flow; rejects with the failure's text. */
  runClone: (request: CloneRequest) => Promise<void>;
  /** Picks a folder; the system's folder picker unless a test gives another. */
  chooseFolder?: () => Promise<string | null>;
  desktopFolder?: () => Promise<string>;
}

const pickFolder = () => openDialog({ directory: true, title: "Elige dónde guardar el repositorio clonado" });

const CLONE_FAILED = "No se pudo clonar el repositorio.";

/** "Clonar un repositorio": a URL or local Git path, the folder to clone into and the options. */
export function CloneDialog({ busy, onClose, runClone, chooseFolder = pickFolder, desktopFolder = cloneClient.desktopFolder }: CloneDialogProps) {
  const [url, setUrl] = useState("");
  const [urlLeft, setUrlLeft] = useState(false);
  const [destination, setDestination] = useState("");
  const [shallow, setShallow] = useState(false);
  const [sparse, setSparse] = useState(false);
  const [browsing, setBrowsing] = useState(false);
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const blocked = busy || running;

  // The Desktop fills the destination when the user has not typed one yet.
  useEffect(() => {
    let current = true;
    desktopFolder().then(
      (folder) => current && typeof folder === "string" && setDestination((typed) => (typed === "" ? folder : typed)),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [desktopFolder]);

  const folderName = folderNameFromUrl(url);
  const problem = urlLeft ? urlProblem(url) : null;
  const hint = destinationHint(destination, folderName);
  const ready = isCloneUrl(url.trim()) && folderName !== "" && destination.trim() !== "" && !blocked && !browsing;

  const browse = async () => {
    setBrowsing(true);
    try {
      const folder = await chooseFolder();
      if (folder) setDestination(folder);
    } catch (error) {
      setFailure(errorMessage(error));
    } finally {
      setBrowsing(false);
    }
  };

  const submit = async (event: React.FormEvent) => {
    event.preventDefault();
    setFailure(null);
    setUrlLeft(true);
    if (!ready) return;
    setRunning(true);
    try {
      await runClone({ url: url.trim(), destination: destination.trim(), folderName, options: { shallow, sparse }, provider: "other" });
    } catch (error) {
      setFailure(errorMessage(error));
    } finally {
      setRunning(false);
    }
  };

  return (
    <RepositoryActionModal
      mode="clone"
      eyebrow="Git remoto"
      icon={<IconCloudDownload size={20} aria-hidden="true" />}
      title="Clonar un repositorio"
      description="Elige una cuenta o pega una URL para clonar en tu equipo."
      initialFocusId="clone-url"
      busy={blocked}
      onClose={() => !blocked && onClose()}
      info={
        <ActionInfo label="Información sobre clonar con URL">
          <strong>Clonar con una URL</strong>
          <p>Pega una URL HTTPS o SSH, o una ruta Git local. El nombre de la carpeta se toma del repositorio.</p>
          <p>Git usa las credenciales de tu equipo, como Git Credential Manager o tu llave SSH.</p>
        </ActionInfo>
      }
    >
      <form className="clone-form" onSubmit={(event) => void submit(event)} noValidate>
        <label className="workspace-field">
          <span className="workspace-field-label">Repositorio remoto</span>
          <input
            id="clone-url"
            type="text"
            value={url}
            placeholder="https://example.com/equipo/proyecto.git o git@example.com:equipo/proyecto.git"
            spellCheck={false}
            autoComplete="off"
            disabled={blocked}
            aria-invalid={problem !== null}
            onChange={(event) => setUrl(event.target.value)}
            onBlur={() => setUrlLeft(true)}
          />
          <span className="workspace-field-note">Compatible con HTTPS, SSH y rutas Git locales.</span>
          {problem && <span className="workspace-field-error">{problem}</span>}
        </label>

        <div className="workspace-field">
          <label className="workspace-field-label" htmlFor="clone-destination">
            Dónde clonar
          </label>
          <div className="workspace-field-row">
            <input
              id="clone-destination"
              type="text"
              value={destination}
              placeholder="Elige una carpeta en este equipo"
              spellCheck={false}
              disabled={blocked}
              onChange={(event) => setDestination(event.target.value)}
            />
            <button type="button" disabled={blocked || browsing} onClick={() => void browse()}>
              {browsing ? "Abriendo…" : "Examinar"}
            </button>
          </div>
          {hint && <span className="workspace-field-note clone-destination-hint">{hint}</span>}
        </div>

        <fieldset className="workspace-field-group" disabled={blocked}>
          <legend>Opciones de clonación</legend>
          <label className="workspace-check">
            <input type="checkbox" checked={shallow} onChange={(event) => setShallow(event.target.checked)} />
            <span>Clonado superficial</span>
            <span className="workspace-field-note">Descarga solo el historial más reciente (profundidad 1).</span>
          </label>
          <label className="workspace-check">
            <input type="checkbox" checked={sparse} onChange={(event) => setSparse(event.target.checked)} />
            <span>Sparse checkout</span>
            <span className="workspace-field-note">Inicia con los archivos de la raíz; puedes ampliar el checkout después.</span>
          </label>
        </fieldset>

        <p className="workspace-create-note">
          Git usará las credenciales configuradas en tu equipo (Git Credential Manager o SSH); la sesión OAuth del proveedor no se copia a Git.
        </p>

        {failure !== null && (
          <div className="workspace-create-error" role="alert">
            <strong>{CLONE_FAILED}</strong>
            <details>
              <summary>Ver detalles</summary>
              <p>{failure}</p>
            </details>
          </div>
        )}

        <div className="workspace-create-actions">
          <button type="button" disabled={blocked} onClick={onClose}>
            Cancelar
          </button>
          <button type="submit" disabled={!ready}>
            {blocked ? "Clonando…" : "Clonar repositorio"}
          </button>
        </div>
      </form>
    </RepositoryActionModal>
  );
}
