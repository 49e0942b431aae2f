import { IconDownload, IconRefresh } from "@tabler/icons-react";
import type { AppUpdater } from "./useAppUpdater";
import "./updates.css";

declare const __APP_VERSION__: string;

const PHASE_TEXT: Record<AppUpdater["phase"], string> = {
  checking: "Buscando actualizaciones…",
  available: "Actualización disponible",
  installing: "Instalando actualización…",
  error: "No se pudo comprobar",
  current: "Estás al día",
  idle: "Comprobación automática activa",
};

export function channelLabel(channel: string): string {
  return channel === "beta" ? "Beta" : "LTS";
}

/** The "Actualizaciones" section of the settings page. */
export function UpdatesSection({ updater, version = __APP_VERSION__ }: { updater: AppUpdater; version?: string }) {
  const { supported, phase, availableVersion, releaseNotes, progress, error } = updater;
  const status = supported ? PHASE_TEXT[phase] : "Disponible en escritorio";
  return (
    <section className="settings-section settings-panel app-updates-panel" aria-labelledby="settings-updates-heading">
      <header className="app-updates-header">
        <div>
          <p className="settings-eyebrow">Tarnwick Desktop</p>
          <h2 id="settings-updates-heading">Actualizaciones</h2>
        </div>
        <span role="status" className={`app-update-status${phase === "available" ? " has-update" : ""}`}>
          <span className="app-update-dot" aria-hidden="true" />
          {status}
        </span>
      </header>
      <p className="app-updates-description">
        Tarnwick comprueba actualizaciones al iniciar y conserva siempre este canal. Una instalación Beta solo recibe
        Beta; una instalación LTS solo recibe LTS.
      </p>
      <dl className="app-updates-summary">
        <div>
          <dt>Canal de esta instalación</dt>
          <dd>{channelLabel(updater.channel)}</dd>
        </div>
        <div>
          <dt>Versión instalada</dt>
          <dd>{version}</dd>
        </div>
        {availableVersion !== null && (
          <div>
            <dt>Nueva versión</dt>
            <dd>{availableVersion}</dd>
          </div>
        )}
      </dl>
      {releaseNotes !== null && availableVersion !== null && (
        <div className="app-updates-notes">
          <h3>Novedades</h3>
          <p>{releaseNotes}</p>
        </div>
      )}
      {phase === "installing" && (
        <div className="app-updates-progress">
          <span>Descargando e instalando…</span>
          {progress !== null && <span>{`${progress}%`}</span>}
          <progress max={100} value={progress ?? undefined} aria-label="Progreso de actualización" />
        </div>
      )}
      {error !== null && (
        <p role="alert" className="app-updates-error">
          {error}
        </p>
      )}
      <div className="app-updates-actions">
        <button
          type="button"
          onClick={() => void updater.checkForUpdate()}
          disabled={!supported || phase === "checking" || phase === "installing"}
        >
          <IconRefresh size={16} aria-hidden="true" />
          {phase === "checking" ? "Comprobando…" : "Buscar actualización"}
        </button>
        {availableVersion !== null && (
          <button type="button" className="is-primary" onClick={() => void updater.installUpdate()} disabled={phase === "installing"}>
            <IconDownload size={16} aria-hidden="true" />
            Descargar e instalar
          </button>
        )}
      </div>
      {!supported && (
        <p className="app-updates-footnote">
          La comprobación automática se activa en la app de escritorio instalada. Esta vista web muestra los ajustes, pero no
          instala actualizaciones.
        </p>
      )}
    </section>
  );
}
