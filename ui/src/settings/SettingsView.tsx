import {
  IconArrowLeft,
  IconDeviceDesktop,
  IconDownload,
  IconGitMerge,
  IconInfoCircle,
  IconLink,
  IconSparkles,
  IconUser,
} from "@tabler/icons-react";
import { useEffect, useRef, type ReactNode } from "react";
import { settingsGroups, settingsSections, type SettingsSectionId } from "./sections";

const ICONS: Record<SettingsSectionId, ReactNode> = {
  profiles: <IconUser size={16} aria-hidden="true" />,
  integrations: <IconLink size={16} aria-hidden="true" />,
  appearance: <IconSparkles size={16} aria-hidden="true" />,
  git: <IconGitMerge size={16} aria-hidden="true" />,
  tools: <IconDeviceDesktop size={16} aria-hidden="true" />,
  updates: <IconDownload size={16} aria-hidden="true" />,
  help: <IconInfoCircle size={16} aria-hidden="true" />,
};

export interface SettingsViewProps {
  section: SettingsSectionId;
  onSectionChange: (section: SettingsSectionId) => void;
  onExit: () => void;
  /** The content of each section, built by the main window. */
  content: Record<SettingsSectionId, ReactNode>;
  /** The mascot in its greeting scene (guides area). */
  mascotSlot?: ReactNode;
  /** The provider connection panels, shown in the "integrations" section. */
  integrations?: ReactNode;
}

function SectionBody({ id, children }: { id: SettingsSectionId; children: ReactNode }) {
  const area = useRef<HTMLDivElement>(null);
  const section = settingsSections.find((candidate) => candidate.id === id)!;
  useEffect(() => {
    area.current?.scrollTo?.(0, 0);
  }, []);
  return (
    <div ref={area} className="settings-main" role="region" aria-labelledby="settings-section-title" tabIndex={-1}>
      <header className="settings-section-header">
        <p className="settings-eyebrow">{section.eyebrow}</p>
        <h1 id="settings-section-title">{section.title}</h1>
        <p>{section.description}</p>
      </header>
      <div className={`settings-grid is-${id}`}>{children}</div>
    </div>
  );
}

/** The settings page over the workspace or home view. */
export function SettingsView({ section, onSectionChange, onExit, content, mascotSlot, integrations }: SettingsViewProps) {
  return (
    <div className="settings-view">
      <aside className="settings-sidebar" aria-label="Ajustes de Tarnwick">
        <button type="button" className="settings-exit" onClick={onExit}>
          <IconArrowLeft size={16} aria-hidden="true" />
          Volver a Tarnwick
        </button>
        <nav aria-label="Secciones de ajustes">
          {settingsGroups.map((group) => (
            <div className="settings-nav-group" key={group.label} role="group" aria-label={group.label}>
              <p className="settings-nav-label">{group.label}</p>
              {group.ids.map((id) => {
                const entry = settingsSections.find((candidate) => candidate.id === id)!;
                const active = id === section;
                return (
                  <button
                    key={id}
                    type="button"
                    className={`settings-nav-link${active ? " is-active" : ""}`}
                    aria-current={active ? "page" : undefined}
                    onClick={() => onSectionChange(id)}
                  >
                    {ICONS[id]}
                    {entry.label}
                  </button>
                );
              })}
            </div>
          ))}
        </nav>
        {mascotSlot}
        <p className="settings-sidebar-foot">
          <span className="status-dot" aria-hidden="true" /> Local-first · preferencias de este equipo
        </p>
      </aside>
      <SectionBody key={section} id={section}>
        {content[section]}
        {section === "integrations" && integrations}
      </SectionBody>
    </div>
  );
}

export function QuickStartCard({ onQuickStart, onTour }: { onQuickStart?: () => void; onTour?: () => void }) {
  const steps = [
    ["01", "Abre o clona", "Trae tu repositorio al espacio local."],
    ["02", "Revisa cambios y ramas", "Entiende qué vas a incluir antes de guardar."],
    ["03", "Crea un commit", "Guarda el avance y haz Push cuando quieras compartirlo."],
  ];
  return (
    <section className="settings-panel quick-start-card" aria-labelledby="quick-start-title">
      <p className="settings-eyebrow">PRIMEROS PASOS</p>
      <h2 id="quick-start-title">Elige cómo conocer Tarnwick</h2>
      <p className="settings-panel-description">Vuelve a abrir cualquiera de las guías de inicio cuando quieras.</p>
      <ol className="quick-start-steps">
        {steps.map(([number, title, text]) => (
          <li key={number}>
            <span>{number}</span>
            <strong>{title}</strong>
            <small>{text}</small>
          </li>
        ))}
      </ol>
      <div className="quick-start-actions">
        <button type="button" disabled={!onQuickStart} onClick={onQuickStart}>
          {" Ver guía rápida"}
        </button>
        <button type="button" className="button-primary" disabled={!onTour} onClick={onTour}>
          {" Iniciar recorrido interactivo"}
        </button>
      </div>
    </section>
  );
}
