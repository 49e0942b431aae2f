import { IconDots, IconFolder, IconFolderOpen, IconPlus, IconPlugConnected } from "@tabler/icons-react";
import { useCallback, useState } from "react";
import { ContextMenu } from "../shared/menu/ContextMenu";
import { repositoryMenuItems, useRemoteLinks } from "../shared/menu/repositoryMenu";
import type { OpenExternalLink } from "../shared/links";
import type { ShowMessage } from "../shared/notify";
import type { SavedRepository } from "../shared/repository";
import { formatLastOpened, recentMenuPosition } from "./formatLastOpened";

export const RECENT_LIMIT = 6;

export interface HomeViewProps {
  saved: readonly SavedRepository[];
  savedLoading: boolean;
  /** Why the saved list could not be read (the backend's message), or null. */
  savedError?: string | null;
  /** The saved paths whose folder is gone, or could not be opened as a repository. */
  unavailable?: readonly string[];
  switching: boolean;
  removingPath: string | null;
  version: string;
  onOpenRepository: () => void;
  onOpenRecent: (path: string) => void;
  onForgetRecent: (path: string) => void;
  onCreateRepository: () => void;
  onOpenSettings: (section: "integrations" | "tools") => void;
  showMessage: ShowMessage;
  openExternalLink: OpenExternalLink;
  /** The environment button of the footer (live-refresh area). */
  gitStatusSlot?: React.ReactNode;
  /** The mascot's peeking watermark (guides area). */
  mascotSlot?: React.ReactNode;
}

interface RecentMenuState {
  repository: SavedRepository;
  x: number;
  y: number;
}

function RecentMenu(props: {
  menu: RecentMenuState;
  switching: boolean;
  removing: boolean;
  onClose: () => void;
  onOpen: () => void;
  onForget: () => void;
  showMessage: ShowMessage;
  openExternalLink: OpenExternalLink;
  onOpenTools: () => void;
}) {
  const links = useRemoteLinks(props.menu.repository.path);
  const items = [
    { label: "Abrir repositorio", disabled: props.switching, action: props.onOpen },
    ...repositoryMenuItems({
      repoPath: props.menu.repository.path,
      links,
      showMessage: props.showMessage,
      openExternalLink: props.openExternalLink,
      openToolsSettings: props.onOpenTools,
      variant: "recent",
    }),
    { label: "Quitar de recientes", danger: true, separatorBefore: true, disabled: props.removing, action: props.onForget },
  ];
  return (
    <ContextMenu
      label="Opciones del repositorio"
      subtitle={props.menu.repository.name}
      x={props.menu.x}
      y={props.menu.y}
      items={items}
      onClose={props.onClose}
    />
  );
}

/** What the main window shows while no repository is active. */
export function HomeView(props: HomeViewProps) {
  const { saved, savedLoading, switching, removingPath } = props;
  const [menu, setMenu] = useState<RecentMenuState | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  const recent = saved.slice(0, RECENT_LIMIT);
  return (
    <div className="home-view">
      <div className="home-grid">
        <section className="home-hero">
          <p className="home-kicker">Git local · bajo tu control</p>
          <h1>Tu Git, claro desde el primer clic.</h1>
          <p className="home-lead">
            Gestiona tus repositorios, ramas y cambios de forma simple y visual. Todo en tu equipo, sin depender de la nube.
          </p>
          {/* The button, and the mascot in the lower right corner beside it, under the texts. */}
          <div className="home-hero-foot">
            <button
              type="button"
              className="button-primary home-open"
              data-tour="home-open"
              disabled={switching}
              onClick={props.onOpenRepository}
            >
              <IconFolderOpen size={18} aria-hidden="true" />
              {switching ? "Abriendo…" : "Abrir repositorio"}
            </button>
            {props.mascotSlot}
          </div>
        </section>
        <aside className="home-side">
          <p className="home-caption">WORKSPACE LOCAL</p>
          <div className="home-side-head">
            <strong>Listo para trabajar</strong>
            <button type="button" className="button-ghost" onClick={() => props.onOpenSettings("integrations")}>
              <IconPlugConnected size={16} aria-hidden="true" />
              Integraciones
            </button>
          </div>
          <p>Tu entorno local está configurado y funcionando correctamente.</p>
          <div className="home-principle">
            <strong>Todo en tu equipo</strong>
            <span>Tus repositorios y datos se quedan en tu equipo.</span>
          </div>
          <div className="home-principle">
            <strong>Seguro y privado</strong>
            <span>Trabaja sin depender de servicios externos.</span>
          </div>
        </aside>
      </div>

      <section className="home-recent">
        <header className="home-recent-header">
          <div>
            <p className="settings-eyebrow">Tus proyectos</p>
            <h2>Continúa donde lo dejaste</h2>
          </div>
          <button type="button" className="button-ghost" disabled={switching} onClick={props.onCreateRepository}>
            <IconPlus size={16} aria-hidden="true" />
            Crear repositorio
          </button>
        </header>
        {savedLoading ? (
          <div className="home-recent-grid" role="status" aria-label="Cargando repositorios locales">
            {[0, 1, 2].map((index) => (
              <div key={index} className="recent-card is-skeleton" />
            ))}
          </div>
        ) : recent.length > 0 ? (
          <ul className="home-recent-grid" aria-label="Repositorios recientes">
            {recent.map((repository) => {
              const open = menu?.repository.path === repository.path;
              const gone = props.unavailable?.includes(repository.path) ?? false;
              return (
                <li key={repository.path} className={gone ? "recent-card is-unavailable" : "recent-card"}>
                  <button
                    type="button"
                    className="recent-card-main"
                    title={repository.path}
                    disabled={switching}
                    onClick={() => props.onOpenRecent(repository.path)}
                  >
                    <IconFolder size={20} aria-hidden="true" />
                    <span className="recent-card-name">{repository.name}</span>
                    <span className="recent-card-path">{repository.path}</span>
                    <span className="recent-card-time">
                      {gone && (
                        <>
                          <span className="recent-card-unavailable">No disponible</span>
                          {" · "}
                        </>
                      )}
                      {formatLastOpened(repository.lastOpenedAt)}
                    </span>
                  </button>
                  <button
                    type="button"
                    className="icon-button recent-card-options"
                    aria-label={`Opciones de ${repository.name}`}
                    title={`Opciones de ${repository.name}`}
                    aria-haspopup="menu"
                    aria-expanded={open}
                    disabled={switching || removingPath === repository.path}
                    onClick={(event) => {
                      const box = event.currentTarget.getBoundingClientRect();
                      const place = recentMenuPosition(box, window.innerWidth, window.innerHeight);
                      setMenu({ repository, x: place.x, y: place.y });
                    }}
                  >
                    <IconDots size={16} aria-hidden="true" />
                  </button>
                </li>
              );
            })}
          </ul>
        ) : props.savedError ? (
          <div className="home-empty is-error" role="alert">
            <strong>No se pudo leer la lista de repositorios recientes.</strong>
            <span>{props.savedError}</span>
          </div>
        ) : (
          <div className="home-empty">
            <strong>Abre tu primer repositorio</strong>
            <span>Elige una carpeta Git para empezar.</span>
          </div>
        )}
      </section>

      <footer className="home-footer" aria-label="Principios de Tarnwick">
        <span className="status-dot" aria-hidden="true" />
        <span>Local-first · tus datos se quedan en tu equipo</span>
        {props.gitStatusSlot}
        <span className="home-footer-separator" aria-hidden="true" />
        <span className="home-footer-brand">
          Tarnwick <small>v{props.version}</small>
        </span>
      </footer>

      {menu && (
        <RecentMenu
          menu={menu}
          switching={switching}
          removing={removingPath === menu.repository.path}
          onClose={closeMenu}
          onOpen={() => props.onOpenRecent(menu.repository.path)}
          onForget={() => props.onForgetRecent(menu.repository.path)}
          showMessage={props.showMessage}
          openExternalLink={props.openExternalLink}
          onOpenTools={() => props.onOpenSettings("tools")}
        />
      )}
    </div>
  );
}
