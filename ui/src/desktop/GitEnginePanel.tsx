import { useEffect, useSyncExternalStore } from "react";
import type { OpenExternalLink } from "../shared/links";
import { SettingsPanel } from "../shared/SettingsPanel";
import { gitEngineStore, type GitEngineState, type GitEngineStore } from "./gitEngineState";

/** The version without a leading "git version" (any case), trimmed. */
function bareVersion(version: string): string {
  return version.replace(/^\s*git version\s*/i, "").trim();
}

export function gitEngineBadge(state: GitEngineState): string {
  if (state.status === "checking") return "Comprobando…";
  if (state.environment?.compatible) return "Compatible";
  if (state.environment?.installed) return "Actualización necesaria";
  return state.environment ? "No instalado" : "Sin comprobar";
}

function systemText(state: GitEngineState): string {
  const environment = state.environment;
  if (!environment) return state.status === "checking" ? "Comprobando…" : "No detectado";
  const architecture = environment.architecture === "x86_64" ? "x64" : environment.architecture;
  return `${environment.osName} · ${architecture}`;
}

function installButtonText(state: GitEngineState): string {
  if (state.installing) return "Instalando Git…";
  return state.environment?.installed ? "Actualizar Git" : "Instalar Git";
}

/** Which Git this computer runs, whether it is recent enough, and how to install it. */
export function GitEnginePanel({ openExternalLink, store = gitEngineStore() }: { openExternalLink?: OpenExternalLink; store?: GitEngineStore }) {
  const state = useSyncExternalStore(store.subscribe, store.getState);
  const { environment, status, installing } = state;
  const busy = status === "checking" || installing;

  useEffect(() => {
    if (store.getState().status === "idle") void store.check();
  }, [store]);

  const version = bareVersion(state.version);
  const badge = gitEngineBadge(state);
  return (
    <SettingsPanel
      eyebrow="Entorno local"
      heading="Motor Git"
      value={badge}
      className={`git-engine-panel ${environment?.compatible ? "is-ready" : "is-warning"}`}
      info={{
        title: "Git de este equipo",
        paragraphs: [
          `Tarnwick usa la versión de Git instalada en el sistema. La versión mínima funcional es Git ${environment?.minimumVersion ?? "2.25.0"}; se recomienda mantenerla actualizada.`,
          "La ruta del ejecutable y los errores de detección están en «Ver detalles de detección».",
        ],
      }}
    >
      <dl className="git-engine-facts">
        <div>
          <dt>Sistema detectado</dt>
          <dd>{systemText(state)}</dd>
        </div>
        <div>
          <dt>Versión instalada</dt>
          <dd>{version !== "" ? version : environment ? "No disponible" : "—"}</dd>
        </div>
      </dl>
      {environment && !environment.compatible && (
        <div className="git-engine-install">
          <strong>{environment.installed ? "Actualiza tu motor Git" : "Instala Git para comenzar"}</strong>
          <p className="settings-hint">
            {environment.installation.label} · {environment.osName}
          </p>
          <p className="settings-hint">{environment.installation.note}</p>
          {environment.installation.available && (
            <button type="button" className="button-primary" disabled={busy} onClick={() => void store.install()}>
              {installButtonText(state)}
            </button>
          )}
          {installing && <p className="settings-hint">La instalación está en curso. Puedes seguir usando Ajustes; el sistema puede solicitar permisos.</p>}
        </div>
      )}
      {state.installMessage && <p className={`settings-status ${environment?.compatible ? "is-ready" : "is-pending"}`}>{state.installMessage}</p>}
      {state.error && (
        <p className="settings-status is-error" role="alert">
          {state.error}
        </p>
      )}
      <div className="git-engine-actions">
        <button type="button" disabled={busy} onClick={() => void store.check()}>
          {status === "checking" ? "Comprobando…" : "Volver a comprobar"}
        </button>
        {environment && openExternalLink && (
          <button type="button" onClick={() => void openExternalLink(environment.installation.officialUrl, "La guía oficial de Git")}>
            Guía oficial para {environment.osName}
          </button>
        )}
      </div>
      <details className="git-engine-details">
        <summary>Ver detalles de detección</summary>
        <p>Ejecutable: {environment?.executable ?? "No encontrado"}</p>
        {environment?.error && <p>{environment.error}</p>}
      </details>
    </SettingsPanel>
  );
}
