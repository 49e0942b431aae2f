// The local panel of the repository-creation dialog: a new repository on this computer,
// created with `git init` and the chosen initial files, left untracked.

import { useEffect, useRef, useState, type FormEvent } from "react";
import "./workspace.css";
import { errorMessage } from "../shared/backend";
import { identityClient, repositoriesClient } from "../shared/backend/clients";
import { openDialog } from "../shared/bridge";
import { useIntoView } from "../shared/dialogFailure";
import {
  finalRepositoryFolder,
  isValidBranchName,
  locationError,
  repositoryNameError,
} from "./repositoryFormRules";
import { SearchableChoice } from "./SearchableChoice";
import { gitignoreTemplateOptions, licenseTemplateOptions } from "./templateOptions";

export interface CreationProgress {
  title: string;
  detail: string;
}

export interface CreateRepositoryFormProps {
  /** Opens the new repository in a tab (which remembers it and closes the dialog). */
  onCreated(root: string): Promise<void> | void;
  onCancel(): void;
  /** Shows an error notification. */
  notifyError?(message: string, title?: string): void;
  /** The dialog's progress display; null when nothing runs. */
  onProgress?(progress: CreationProgress | null): void;
  /** Whether the panel is busy (folder dialog open or creation running). */
  onBusyChange?(busy: boolean): void;
  /** Asks for the parent folder; the shell's folder dialog by default. */
  chooseFolder?(): Promise<string | null>;
  /** The calendar year written into a licence. */
  currentYear?(): number;
}

export const CREATION_PROGRESS: CreationProgress = {
  title: "Creando repositorio…",
  detail: "Inicializando el repositorio local.",
};
export const CREATION_FAILED_TITLE = "No se pudo crear el repositorio.";

type Field = "name" | "location" | "branch";

interface FormValues {
  name: string;
  location: string;
  branch: string;
  includeReadme: boolean;
  gitignoreTemplate: string;
  licenseTemplate: string;
}

const NO_FIELDS: Record<Field, boolean> = { name: false, location: false, branch: false };

const INITIAL_VALUES: FormValues = {
  name: "",
  location: "",
  branch: "main",
  includeReadme: false,
  gitignoreTemplate: "",
  licenseTemplate: "",
};

function pickFolder(): Promise<string | null> {
  return openDialog({ directory: true, title: "Elige la ubicación del repositorio nuevo" });
}

// The trimmed global user name, or null when it is empty or cannot be read.
async function licenceHolder(): Promise<string | null> {
  try {
    return (await identityClient.global()).name;
  } catch {
    return null;
  }
}

export function CreateRepositoryForm({
  onCreated,
  onCancel,
  notifyError,
  onProgress,
  onBusyChange,
  chooseFolder = pickFolder,
  currentYear = () => new Date().getFullYear(),
}: CreateRepositoryFormProps) {
  const [values, setValues] = useState<FormValues>(INITIAL_VALUES);
  const [edited, setEdited] = useState(NO_FIELDS);
  const [left, setLeft] = useState(NO_FIELDS);
  const [submitted, setSubmitted] = useState(false);
  const [creating, setCreating] = useState(false);
  const [browsing, setBrowsing] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [inlineError, setInlineError] = useState<string | null>(null);
  // Either shows under the form, which scrolls: brought into sight as it comes.
  const failureBox = useIntoView<HTMLDivElement>(failure);
  const refusalBox = useIntoView<HTMLParagraphElement>(inlineError);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const busy = creating || browsing;
  useEffect(() => {
    onBusyChange?.(busy);
  }, [busy, onBusyChange]);
  // A form that goes away (a created repository opened in its tab closes it) runs nothing any more.
  const reportBusy = useRef(onBusyChange);
  reportBusy.current = onBusyChange;
  useEffect(() => () => reportBusy.current?.(false), []);

  const nameError = repositoryNameError(values.name);
  const locError = locationError(values.location);
  const branchValid = isValidBranchName(values.branch);
  const allValid = nameError === null && locError === null && branchValid;
  const shows = (field: Field) => submitted || (edited[field] && left[field]);

  const edit = (field: Field, value: string) => {
    setValues((was) => ({ ...was, [field]: value }));
    setEdited((was) => ({ ...was, [field]: true }));
    setFailure(null);
    setInlineError(null);
  };
  const leave = (field: Field) => setLeft((was) => ({ ...was, [field]: true }));

  const browse = async () => {
    setBrowsing(true);
    try {
      const folder = await chooseFolder();
      if (folder && mounted.current) {
        edit("location", folder);
        leave("location");
      }
    } catch (error) {
      notifyError?.(errorMessage(error));
    } finally {
      if (mounted.current) setBrowsing(false);
    }
  };

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (creating) return;
    setSubmitted(true);
    setFailure(null);
    if (nameError !== null) {
      setInlineError("El nombre del repositorio no es válido.");
      return;
    }
    if (locError !== null) {
      setInlineError("Elige la ubicación donde se creará el repositorio.");
      return;
    }
    if (!branchValid) {
      setInlineError("Escribe un nombre válido para la rama inicial.");
      return;
    }
    setInlineError(null);
    setCreating(true);
    onProgress?.(CREATION_PROGRESS);
    let root: string;
    try {
      const holder = values.licenseTemplate !== "" ? await licenceHolder() : null;
      root = await repositoriesClient.init(finalRepositoryFolder(values.location, values.name), {
        repositoryName: values.name.trim(),
        initialBranchName: values.branch.trim(),
        includeReadme: values.includeReadme,
        gitignoreTemplate: values.gitignoreTemplate === "" ? null : values.gitignoreTemplate,
        licenseTemplate: values.licenseTemplate === "" ? null : values.licenseTemplate,
        licenseYear: currentYear(),
        copyrightHolder: holder,
      });
    } catch (error) {
      onProgress?.(null);
      const message = errorMessage(error);
      if (mounted.current) {
        setFailure(message);
        setCreating(false);
      }
      notifyError?.(message, CREATION_FAILED_TITLE);
      return;
    }
    onProgress?.(null);
    try {
      // Opening reports its own failures; the repository exists either way.
      await onCreated(root);
    } catch {
      // nothing to add here
    }
    if (mounted.current) {
      setValues(INITIAL_VALUES);
      setEdited(NO_FIELDS);
      setLeft(NO_FIELDS);
      setSubmitted(false);
      setCreating(false);
    }
  };

  const noteFolder = allValid ? finalRepositoryFolder(values.location, values.name) : "la carpeta final";

  return (
    <form className="workspace-create-form" onSubmit={submit} noValidate>
      <label className="workspace-field">
        <span className="workspace-field-label">Nombre del repositorio</span>
        <input
          id="create-repository-name"
          type="text"
          value={values.name}
          placeholder="Mi proyecto"
          autoFocus
          disabled={creating}
          aria-invalid={shows("name") && nameError !== null}
          onChange={(event) => edit("name", event.target.value)}
          onBlur={() => leave("name")}
        />
        {shows("name") && nameError ? <span className="workspace-field-error">{nameError}</span> : null}
      </label>

      <div className="workspace-field">
        <label className="workspace-field-label" htmlFor="workspace-create-location">
          Ubicación
        </label>
        <div className="workspace-field-row">
          <input
            id="workspace-create-location"
            type="text"
            value={values.location}
            placeholder="Elige la carpeta de destino"
            disabled={creating}
            aria-invalid={shows("location") && locError !== null}
            onChange={(event) => edit("location", event.target.value)}
            onBlur={() => leave("location")}
          />
          <button type="button" disabled={busy} onClick={browse}>
            {browsing ? "Abriendo…" : "Examinar"}
          </button>
        </div>
        {shows("location") && locError ? <span className="workspace-field-error">{locError}</span> : null}
      </div>

      <fieldset className="workspace-field-group" disabled={creating}>
        <legend>Configuración inicial</legend>
        <label className="workspace-field">
          <span className="workspace-field-label">Nombre de la rama inicial</span>
          <input
            type="text"
            value={values.branch}
            placeholder="main"
            aria-invalid={shows("branch") && !branchValid}
            onChange={(event) => edit("branch", event.target.value)}
            onBlur={() => leave("branch")}
          />
          <span className="workspace-field-note">Será la primera rama del repositorio.</span>
          {shows("branch") && !branchValid ? (
            <span className="workspace-field-error">
              Usa un nombre Git válido, por ejemplo <code>main</code> o <code>feature/inicio</code>.
            </span>
          ) : null}
        </label>
        <label className="workspace-check">
          <input
            type="checkbox"
            checked={values.includeReadme}
            onChange={(event) => setValues((was) => ({ ...was, includeReadme: event.target.checked }))}
          />
          <span>Crear README.md</span>
          <span className="workspace-field-note">Incluye el nombre del proyecto como título.</span>
        </label>
        <SearchableChoice
          label="Plantilla .gitignore"
          options={gitignoreTemplateOptions}
          value={values.gitignoreTemplate}
          onChange={(gitignoreTemplate) => setValues((was) => ({ ...was, gitignoreTemplate }))}
          searchPlaceholder="Buscar plantilla .gitignore…"
          emptyText="No hay plantillas que coincidan."
          note="Evita archivos locales o generados."
          disabled={creating}
        />
        <SearchableChoice
          label="Licencia"
          options={licenseTemplateOptions}
          value={values.licenseTemplate}
          onChange={(licenseTemplate) => setValues((was) => ({ ...was, licenseTemplate }))}
          searchPlaceholder="Buscar licencia…"
          emptyText="No hay licencias que coincidan."
          note="Define permisos de uso del código."
          disabled={creating}
        />
      </fieldset>

      <p className="workspace-create-note">
        Se inicializará en <code>{noteFolder}</code>; todo seguirá local y sin preparar.
      </p>

      {failure !== null ? (
        <div ref={failureBox} className="workspace-create-error" role="alert">
          <strong>{CREATION_FAILED_TITLE}</strong>
          <details>
            <summary>Ver detalles</summary>
            <p>{failure}</p>
          </details>
        </div>
      ) : inlineError !== null ? (
        <p ref={refusalBox} className="workspace-create-error" role="alert">
          {inlineError}
        </p>
      ) : null}

      <div className="workspace-create-actions">
        <button type="button" disabled={creating} onClick={() => !creating && onCancel()}>
          Cancelar
        </button>
        <button type="submit" disabled={!allValid || creating}>
          {creating ? "Creando…" : "Crear repositorio"}
        </button>
      </div>
    </form>
  );
}

/** The information tip of the dialog for the local destination. */
export function LocalDestinationTip() {
  return (
    <div className="workspace-destination-tip">
      <strong>Solo en este equipo</strong>
      <p>
        Se crea aquí con <code>git init</code>; no se conecta ni se publica.
      </p>
      <p>La rama y los archivos elegidos se crean localmente y quedan sin preparar.</p>
    </div>
  );
}
