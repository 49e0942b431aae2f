// Adding a remote: the provider rail, the URL tab's fields and the footer
// with the local name.

import { useRef, useState, type KeyboardEvent } from "react";
import { useIntoView } from "../shared/dialogFailure";
import type { GitRemote } from "../shared/repository";
import { errorMessage } from "../shared/backend";
import { remoteClient } from "../shared/backend/clients/remotes";
import { forkSource } from "./forks";
import { addNameHint, addPayload, canAdd, defaultRemoteName } from "./remoteForm";
import { RemoteModal } from "./RemoteModal";
import { ProviderTab, PROVIDER_TABS, type RemoteTab } from "./ProviderTab";

export interface AddRemoteDialogProps {
  remotes: readonly GitRemote[];
  /** An addition runs. */
  adding: boolean;
  syncRunning: boolean;
  /** Adds; answers the failure's text, or null once added. */
  onAdd: (name: string, url: string, pushUrl: string | null) => Promise<string | null>;
  onClose: () => void;
  openIntegrations: () => void;
}

const TAB_LABELS: Record<RemoteTab, string> = { url: "URL", github: "GitHub", gitlab: "GitLab", bitbucket: "Bitbucket" };

export function AddRemoteDialog({ remotes, adding, syncRunning, onAdd, onClose, openIntegrations }: AddRemoteDialogProps) {
  const [tab, setTab] = useState<RemoteTab>("url");
  const [name, setName] = useState(() => defaultRemoteName(remotes));
  const [fetchUrl, setFetchUrl] = useState("");
  const [pushUrl, setPushUrl] = useState("");
  const [error, setError] = useState<string | null>(null);
  // In the footer, beside the buttons; brought into sight as it comes all the same.
  const errorLine = useIntoView<HTMLParagraphElement>(error);
  // The chosen fork's URL on a provider tab.
  const [forkUrl, setForkUrl] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const tabButtons = useRef<Partial<Record<RemoteTab, HTMLButtonElement | null>>>({});
  const busy = adding || syncRunning || creating;
  const nameHint = addNameHint(remotes, name);
  const enabled = tab === "url" ? canAdd(remotes, { name, fetchUrl, pushUrl }, busy) : forkUrl !== null && canAdd(remotes, { name, fetchUrl: forkUrl, pushUrl: "" }, busy);

  const chooseTab = (next: RemoteTab) => {
    setTab(next);
    setError(null);
    setForkUrl(null);
    tabButtons.current[next]?.focus();
  };
  const onRailKey = (event: KeyboardEvent) => {
    const index = PROVIDER_TABS.indexOf(tab);
    const last = PROVIDER_TABS.length - 1;
    const target =
      event.key === "ArrowLeft" ? (index + last) % PROVIDER_TABS.length : event.key === "ArrowRight" ? (index + 1) % PROVIDER_TABS.length : event.key === "Home" ? 0 : event.key === "End" ? last : null;
    if (target === null) return;
    event.preventDefault();
    chooseTab(PROVIDER_TABS[target]);
  };
  const submit = async () => {
    if (!enabled) return;
    setError(null);
    const { name: trimmedName, url, pushUrl: push } = addPayload(tab === "url" ? { name, fetchUrl, pushUrl } : { name, fetchUrl: forkUrl ?? "", pushUrl: "" });
    const failure = await onAdd(trimmedName, url, push);
    if (failure) setError(failure);
  };

  // GitHub forks the project's root repository, then the fork is added under the footer's name.
  const createFork = async (root: string, organization: string | null, ssh: boolean) => {
    if (busy) return;
    setCreating(true);
    setError(null);
    try {
      const { owner, repository } = forkSource(root);
      let fork;
      try {
        fork = await remoteClient.forkOnGitHub(owner, repository, organization);
      } catch (failure) {
        setError(errorMessage(failure));
        return;
      }
      const failure = await onAdd(name.trim(), ssh && fork.sshUrl ? fork.sshUrl : fork.cloneUrl, null);
      if (failure !== null) setError(`GitHub aceptó el fork ${fork.fullName}, pero no se pudo añadir el remoto: ${failure}`);
    } finally {
      setCreating(false);
    }
  };

  return (
    <RemoteModal
      id="remote-create"
      title="Añadir remoto"
      subtitle="Añade una URL cualquiera o conecta un fork del repositorio actual."
      helpLabel="¿Qué es un remoto?"
      help={
        <p>
          La pestaña URL sirve para cualquier repositorio Git. Las pestañas de proveedor solo buscan forks del remoto de este proyecto; GitHub también puede crear y
          conectar el tuyo.
        </p>
      }
      closeLabel="Cerrar añadir remoto"
      busy={adding}
      onClose={onClose}
      footer={
        <form
          className="remote-create-footer"
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          <div className="remote-field">
            <label htmlFor="remote-create-name">Nombre local</label>
            <input id="remote-create-name" type="text" autoComplete="off" spellCheck={false} value={name} disabled={adding} aria-invalid={nameHint.invalid} onChange={(event) => setName(event.target.value)} />
            <small className={nameHint.invalid ? "remote-hint is-invalid" : "remote-hint"}>{nameHint.text}</small>
          </div>
          {error && (
            <p ref={errorLine} className="remote-error" role="alert">
              {error}
            </p>
          )}
          <div className="remote-form-actions">
            <button type="button" disabled={adding} onClick={onClose}>
              Cancelar
            </button>
            <button type="submit" className="button-primary" disabled={!enabled}>
              {adding ? "Añadiendo…" : tab === "url" ? "Añadir remoto" : "Añadir fork"}
            </button>
          </div>
        </form>
      }
    >
      <div className="remote-create-layout">
        <div className="remote-rail" role="tablist" aria-label="PROVEEDOR" aria-orientation="vertical" onKeyDown={onRailKey}>
          <span className="remote-rail-caption" aria-hidden="true">
            PROVEEDOR
          </span>
          {PROVIDER_TABS.map((candidate) => (
            <button
              key={candidate}
              ref={(element) => {
                tabButtons.current[candidate] = element;
              }}
              type="button"
              role="tab"
              id={`remote-tab-${candidate}`}
              aria-selected={tab === candidate}
              tabIndex={tab === candidate ? 0 : -1}
              data-autofocus={candidate === "url" ? true : undefined}
              className={tab === candidate ? "is-active" : undefined}
              onClick={() => chooseTab(candidate)}
            >
              {TAB_LABELS[candidate]}
            </button>
          ))}
        </div>
        <div className="remote-tab-panel" role="tabpanel" aria-labelledby={`remote-tab-${tab}`}>
          {tab === "url" ? (
            <div className="remote-url-tab">
              <h3>URL personalizada</h3>
              <p className="remote-muted">HTTPS, SSH o la dirección de cualquier servidor Git.</p>
              <div className="remote-field">
                <label htmlFor="remote-create-fetch">URL de Fetch / Pull</label>
                <input id="remote-create-fetch" type="text" autoComplete="off" spellCheck={false} value={fetchUrl} disabled={adding} onChange={(event) => setFetchUrl(event.target.value)} />
                <small className="remote-hint">Dirección desde la que obtendrás cambios.</small>
              </div>
              <div className="remote-field">
                <label htmlFor="remote-create-push">
                  URL de Push <span className="remote-optional">opcional</span>
                </label>
                <input
                  id="remote-create-push"
                  type="text"
                  autoComplete="off"
                  spellCheck={false}
                  placeholder="Vacío: usar la URL de Fetch"
                  value={pushUrl}
                  disabled={adding}
                  onChange={(event) => setPushUrl(event.target.value)}
                />
                <small className="remote-hint">Déjala vacía si también publicarás en la URL de Fetch.</small>
              </div>
              <p className="remote-note">Git usará tus credenciales y llaves configuradas en el equipo.</p>
            </div>
          ) : (
            <ProviderTab
              key={tab}
              provider={tab}
              remotes={remotes}
              onUseUrl={() => chooseTab("url")}
              openIntegrations={openIntegrations}
              onSelectUrl={setForkUrl}
              busy={adding || syncRunning}
              creation={{ create: createFork, creating, nameValid: name.trim() !== "" && !nameHint.invalid }}
            />
          )}
        </div>
      </div>
    </RemoteModal>
  );
}
