import { IconCloudDownload } from "@tabler/icons-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { cloneClient, cloneSourceClient, type CloneEntry } from "../shared/backend/clients/clone";
import { openDialog } from "../shared/bridge";
import { useIntoView } from "../shared/dialogFailure";
import { ActionInfo } from "./ActionInfo";
import { cloneFailureView } from "./cloneFailure";
import { destinationHint, folderNameFromUrl, urlProblem, type CloneProvider } from "./cloneForm";
import { CREDENTIALS_NOTE, GITHUB_ACCESS_URL, PAGE_SIZE, SOURCES, type CloneSource, type ProviderSource as ProviderKey } from "./cloneSources";
import { isValidRepositoryName } from "./cloneRequest";
import { ProviderSource, type ProviderState } from "./ProviderSource";
import { isCloneUrl } from "./cloneRequest";
import { RepositoryActionModal } from "./RepositoryActionModal";
import type { CloneRequest } from "./useCloneFlow";

const CLONE_FORM_ID = "clone-form";

export interface CloneDialogProps {
  /** A clone, a repository creation or an opening runs. */
  busy: boolean;
  onClose: () => void;
  /** The window's clone flow; rejects with the failure's text. */
  runClone: (request: CloneRequest) => Promise<void>;
  /** Picks a folder; the system's folder picker unless a test gives another. */
  chooseFolder?: () => Promise<string | null>;
  desktopFolder?: () => Promise<string>;
  /** Closes the dialog and opens the Integrations page of the settings. */
  onOpenIntegrations?: () => void;
  /** Opens a web page through the window's allow-listed opener. */
  openLink?: (url: string, label: string) => void;
  /** Told when a clone starts and ends, so the window keeps its tab and chooser meanwhile. */
  onBusyChange?: (busy: boolean) => void;
}

const IDLE: ProviderState = { load: null, checking: false, refreshing: false, error: null };
const PROVIDERS: readonly ProviderKey[] = ["github", "gitlab", "bitbucket"];
const SOURCE_ORDER: readonly CloneSource[] = ["url", ...PROVIDERS];
const LATER = ["GitHub Enterprise Server", "GitLab (Self-Managed)", "Bitbucket Data Center"];

const pickFolder = () => openDialog({ directory: true, title: "Elige dónde guardar el repositorio clonado" });

const CLONE_FAILED = "No se pudo clonar el repositorio.";

/** "Clonar un repositorio": a URL or local Git path, the folder to clone into and the options. */
export function CloneDialog({
  busy,
  onClose,
  runClone,
  chooseFolder = pickFolder,
  desktopFolder = cloneClient.desktopFolder,
  onOpenIntegrations,
  openLink,
  onBusyChange,
}: CloneDialogProps) {
  const [source, setSource] = useState<CloneSource>("github");
  const [providers, setProviders] = useState<Record<ProviderKey, ProviderState>>({ github: IDLE, gitlab: IDLE, bitbucket: IDLE });
  const [selected, setSelected] = useState<Partial<Record<ProviderKey, CloneEntry>>>({});
  const [search, setSearch] = useState("");
  const [shown, setShown] = useState(PAGE_SIZE);
  const [collapsed, setCollapsed] = useState<Record<ProviderKey, ReadonlySet<string>>>({ github: new Set(), gitlab: new Set(), bitbucket: new Set() });
  const loads = useRef<Record<ProviderKey, number>>({ github: 0, gitlab: 0, bitbucket: 0 });
  const [url, setUrl] = useState("");
  const [urlLeft, setUrlLeft] = useState(false);
  const [destination, setDestination] = useState("");
  const [shallow, setShallow] = useState(false);
  const [sparse, setSparse] = useState(false);
  const [browsing, setBrowsing] = useState(false);
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<unknown>(null);
  const blocked = busy || running;
  const failed = failure === null ? null : cloneFailureView(failure);
  // The failure shows under the form, which scrolls: it is brought into sight as it comes.
  const failureBox = useIntoView<HTMLDivElement>(failure);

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

  // Reads a provider's account and list; a load that a newer one replaced is dropped.
  const loadProvider = useCallback((key: ProviderKey, refreshing: boolean) => {
    const at = ++loads.current[key];
    setProviders((was) => ({ ...was, [key]: { ...was[key], checking: !refreshing, refreshing, error: null } }));
    cloneSourceClient[key]().then(
      (load) => at === loads.current[key] && setProviders((was) => ({ ...was, [key]: { load, checking: false, refreshing: false, error: load.error } })),
      (error: unknown) =>
        at === loads.current[key] &&
        setProviders((was) => ({ ...was, [key]: { ...was[key], checking: false, refreshing: false, error: errorMessage(error) || "No se pudo completar la solicitud." } })),
    );
  }, []);

  // GitHub is read once when the dialog opens; GitLab and Bitbucket each time their source is chosen.
  useEffect(() => loadProvider("github", false), [loadProvider]);
  useEffect(() => {
    if (source === "gitlab" || source === "bitbucket") loadProvider(source, false);
  }, [source, loadProvider]);

  const entry = source === "url" ? null : (selected[source] ?? null);
  const cloneUrl = source === "url" ? url.trim() : (entry?.cloneUrl ?? "");
  const folderName = source === "url" ? folderNameFromUrl(url) : isValidRepositoryName((entry?.name ?? "").trim()) ? (entry?.name ?? "").trim() : "";
  const problem = source === "url" && urlLeft ? urlProblem(url) : null;
  const hint = destinationHint(destination, folderName);
  const sourceReady = source === "url" ? isCloneUrl(url.trim()) : entry !== null;
  const ready = sourceReady && folderName !== "" && destination.trim() !== "" && !blocked && !browsing;
  const provider: CloneProvider = source === "gitlab" ? "gitlab" : source === "bitbucket" ? "bitbucket" : "other";

  const browse = async () => {
    setBrowsing(true);
    try {
      const folder = await chooseFolder();
      if (folder) setDestination(folder);
    } catch (error) {
      setFailure(error);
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
    onBusyChange?.(true);
    try {
      await runClone({ url: cloneUrl, destination: destination.trim(), folderName, options: { shallow, sparse }, provider });
    } catch (error) {
      setFailure(error ?? new Error(CLONE_FAILED));
    } finally {
      setRunning(false);
      onBusyChange?.(false);
    }
  };

  return (
    <RepositoryActionModal
      mode="clone"
      eyebrow="Git remoto"
      icon={<IconCloudDownload size={20} aria-hidden="true" />}
      title="Clonar un repositorio"
      description="Elige una cuenta o pega una URL para clonar en tu equipo."
      initialFocusId="clone-source-github"
      busy={blocked}
      onClose={() => !blocked && onClose()}
      footer={
        // Outside the form's scrolling body: always in sight, however low the window.
        <div className="workspace-create-actions">
          <button type="button" disabled={blocked} onClick={onClose}>
            Cancelar
          </button>
          <button type="submit" form={CLONE_FORM_ID} disabled={!ready}>
            {blocked ? "Clonando…" : "Clonar repositorio"}
          </button>
        </div>
      }
      info={
        <ActionInfo label={`Información sobre ${SOURCES[source].label}`}>
          <strong>{SOURCES[source].title}</strong>
          <p>{SOURCES[source].paragraphs[0]}</p>
          <p>{SOURCES[source].paragraphs[1]}</p>
        </ActionInfo>
      }
    >
      <div className="clone-layout">
        <nav className="clone-sources" aria-label="Proveedores">
          {SOURCE_ORDER.map((key) => (
            <button
              key={key}
              id={`clone-source-${key}`}
              type="button"
              className={`clone-source${source === key ? " is-active" : ""}`}
              aria-pressed={source === key}
              disabled={blocked}
              onClick={() => {
                setSource(key);
                setFailure(null);
              }}
            >
              {SOURCES[key].entry}
            </button>
          ))}
          <p className="clone-sources-caption">Más proveedores</p>
          {LATER.map((name) => (
            <button key={name} type="button" className="clone-source" disabled title={`${name}: próximamente`}>
              {name} <small>Próximamente</small>
            </button>
          ))}
        </nav>
        <form id={CLONE_FORM_ID} className="clone-form" onSubmit={(event) => void submit(event)} noValidate>
          {source !== "url" ? (
            <ProviderSource
              source={source}
              state={providers[source]}
              search={search}
              onSearch={(text) => {
                setSearch(text);
                setShown(PAGE_SIZE);
              }}
              shown={shown}
              onShowMore={() => setShown((count) => count + PAGE_SIZE)}
              collapsed={collapsed[source]}
              onToggleGroup={(group) =>
                setCollapsed((was) => {
                  const next = new Set(was[source]);
                  if (next.has(group)) next.delete(group);
                  else next.add(group);
                  return { ...was, [source]: next };
                })
              }
              selected={entry}
              onSelect={(picked) => {
                setSelected((was) => ({ ...was, [source]: picked }));
                setFailure(null);
              }}
              onRefresh={() => loadProvider(source, providers[source].load !== null)}
              busy={blocked}
              onOpenIntegrations={() => {
                onClose();
                onOpenIntegrations?.();
              }}
              onOpenGithubAccess={() => openLink?.(GITHUB_ACCESS_URL, "Administrar acceso de Tarnwick")}
            />
          ) : (
            <div className="workspace-field">
              <label className="workspace-field-label" htmlFor="clone-url">
                Repositorio remoto
              </label>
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
            </div>
          )}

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

          <p className="workspace-create-note">{CREDENTIALS_NOTE[source]}</p>

          {failed !== null && (
            <div ref={failureBox} className="workspace-create-error" role="alert">
              <strong>{CLONE_FAILED}</strong>
              {failed.sentence !== null && <p>{failed.sentence}</p>}
              {failed.detail !== null && (
                <details>
                  <summary>Ver detalles</summary>
                  <p>{failed.detail}</p>
                </details>
              )}
            </div>
          )}

        </form>
      </div>
    </RepositoryActionModal>
  );
}
