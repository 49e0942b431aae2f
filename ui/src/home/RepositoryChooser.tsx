import { IconArrowLeft, IconCloudDownload, IconFolderOpen, IconPlus } from "@tabler/icons-react";
import type { ReactNode } from "react";

export interface RepositoryChooserProps {
  switching: boolean;
  formBusy: boolean;
  onBack: () => void;
  onOpenRepository: () => void;
  onOpenForm: (mode: "clone" | "create") => void;
  /** The mascot (guides area), restarted for each new tab. */
  mascotSlot?: ReactNode;
  /** The open clone or create form inside its modal. */
  children?: ReactNode;
}

/** The three ways to get a repository, shown for a new tab. */
export function RepositoryChooser({ switching, formBusy, onBack, onOpenRepository, onOpenForm, mascotSlot, children }: RepositoryChooserProps) {
  const choices = [
    {
      key: "primary",
      icon: <IconFolderOpen size={22} aria-hidden="true" />,
      title: switching ? "Abriendo repositorio…" : "Abrir repositorio",
      text: "Selecciona una carpeta Git que ya está en este equipo.",
      run: onOpenRepository,
    },
    {
      key: "clone",
      icon: <IconCloudDownload size={22} aria-hidden="true" />,
      title: "Clonar repositorio",
      text: "Descarga un repositorio remoto en una ruta local nueva.",
      run: () => onOpenForm("clone"),
    },
    {
      key: "create",
      icon: <IconPlus size={22} aria-hidden="true" />,
      title: "Crear repositorio",
      text: "Elige si quieres iniciarlo en este equipo, GitHub, GitLab o Bitbucket.",
      run: () => onOpenForm("create"),
    },
  ];
  return (
    <section className="repository-chooser" aria-labelledby="repository-chooser-title">
      <div className="chooser-nav">
        <button type="button" className="button-outline" disabled={formBusy || switching} onClick={onBack}>
          <IconArrowLeft size={16} aria-hidden="true" />
          Volver
        </button>
      </div>
      <header className="chooser-header">
        <div>
          <p className="settings-eyebrow">Workspace local</p>
          <h1 id="repository-chooser-title">Prepara tu siguiente repositorio</h1>
          <p>Abre una carpeta existente, clona un remoto o inicia un repositorio local, en GitHub, GitLab o Bitbucket.</p>
        </div>
        {mascotSlot && (
          <div className="chooser-mascot" aria-hidden="true">
            {mascotSlot}
          </div>
        )}
      </header>
      <ul className="chooser-choices" aria-label="Acciones de repositorio" data-tour="setup-options">
        {choices.map((choice) => (
          <li key={choice.key}>
            <button type="button" className={`chooser-choice is-${choice.key}`} disabled={switching} onClick={choice.run}>
              {choice.icon}
              <span>
                <strong>{choice.title}</strong>
                <span>{choice.text}</span>
              </span>
            </button>
          </li>
        ))}
      </ul>
      <p className="chooser-note">
        <span className="status-dot" aria-hidden="true" />
        <strong>Local-first:</strong> Tarnwick no almacena repositorios ni credenciales. La autenticación remota la resuelve Git en tu sistema.
      </p>
      {children}
    </section>
  );
}
