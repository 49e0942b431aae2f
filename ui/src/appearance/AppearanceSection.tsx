import { IconCheck } from "@tabler/icons-react";
import { SettingsPanel } from "../shared/SettingsPanel";
import { ZoomSetting } from "./ZoomSetting";
import {
  fontPresets,
  interfaceFont,
  interfaceFonts,
  monoFont,
  monoFonts,
  presetFor,
  themes,
  type FontOption,
  type ThemeOption,
} from "./catalogue";
import type { Appearance } from "./stores";

export interface AppearanceSectionProps {
  appearance: Appearance;
  onChange: (change: Partial<Appearance>) => void;
}

function ThemeCard({ theme, selected, onChoose }: { theme: ThemeOption; selected: boolean; onChoose: () => void }) {
  return (
    <button
      type="button"
      className={`theme-card${selected ? " is-selected" : ""}`}
      aria-pressed={selected}
      title={theme.source ? `${theme.name} · ${theme.source}` : theme.name}
      onClick={onChoose}
    >
      <span className="theme-card-swatches" aria-hidden="true">
        {theme.swatches.map((colour) => (
          <span key={colour} style={{ background: colour }} />
        ))}
      </span>
      <span className="theme-card-name">{theme.name}</span>
      <span className="theme-card-description">{theme.description}</span>
      {theme.source && (
        <span className="theme-card-credit">
          {theme.source} · {theme.license}
        </span>
      )}
      <span className="theme-card-check" aria-hidden="true">
        <IconCheck size={14} />
      </span>
    </button>
  );
}

function FontPicker(props: {
  label: string;
  ariaLabel: string;
  fonts: readonly FontOption[];
  value: string;
  description: string;
  onChange: (id: string) => void;
}) {
  return (
    <label className="font-picker">
      <span>{props.label}</span>
      <select aria-label={props.ariaLabel} value={props.value} onChange={(event) => props.onChange(event.target.value)}>
        {props.fonts.map((font) => (
          <option key={font.id} value={font.id}>
            {font.name}
          </option>
        ))}
      </select>
      <small>{props.description}</small>
    </label>
  );
}

export function AppearanceSection({ appearance, onChange }: AppearanceSectionProps) {
  const currentTheme = themes.find((theme) => theme.id === appearance.themeId) ?? themes[0];
  const preset = presetFor(appearance.interfaceFontId, appearance.monoFontId);
  const groups: { title: string; group: ThemeOption["group"] }[] = [
    { title: "Tarnwick", group: "original" },
    { title: "Comunidad", group: "community" },
  ];
  return (
    <>
      <SettingsPanel
        className="appearance-themes"
        eyebrow="Identidad visual"
        heading="Temas"
        value={currentTheme.name}
        info={{
          title: "Temas de la comunidad",
          paragraphs: [
            "Los temas comunitarios conservan la atribución y la licencia de sus autores. Cada tarjeta muestra su proyecto de origen.",
          ],
        }}
      >
        {groups.map(({ title, group }) => (
          <div className="theme-group" key={group}>
            <h3>{title}</h3>
            <div className="theme-grid">
              {themes
                .filter((theme) => theme.group === group)
                .map((theme) => (
                  <ThemeCard
                    key={theme.id}
                    theme={theme}
                    selected={theme.id === appearance.themeId}
                    onChoose={() => onChange({ themeId: theme.id })}
                  />
                ))}
            </div>
          </div>
        ))}
      </SettingsPanel>

      <SettingsPanel
        className="appearance-typography"
        eyebrow="Lectura"
        heading="Tipografía"
        value={preset ? preset.name : "Personalizado"}
        info={{
          title: "Preajustes y fuentes",
          paragraphs: [
            "Un preajuste cambia ambas fuentes. También puedes elegir por separado la tipografía de la interfaz y la de Git y código. Tarnwick usa IBM Plex Sans y IBM Plex Mono.",
          ],
        }}
        description="Elige fuentes para la interfaz y para Git y código."
      >
        <div className="font-presets" role="group" aria-label="Presets tipográficos">
          {fontPresets.map((option) => {
            const pressed = preset?.id === option.id;
            return (
              <button
                key={option.id}
                type="button"
                className={`font-preset${pressed ? " is-selected" : ""}`}
                aria-pressed={pressed}
                onClick={() => onChange({ interfaceFontId: option.interfaceFontId, monoFontId: option.monoFontId })}
              >
                <strong>{option.name}</strong>
                <span>{option.description}</span>
              </button>
            );
          })}
        </div>
        <div className="font-pickers">
          <FontPicker
            label="Interfaz"
            ariaLabel="Fuente de interfaz"
            fonts={interfaceFonts}
            value={appearance.interfaceFontId}
            description={interfaceFont(appearance.interfaceFontId).description}
            onChange={(interfaceFontId) => onChange({ interfaceFontId })}
          />
          <FontPicker
            label="Git y código"
            ariaLabel="Fuente para Git y código"
            fonts={monoFonts}
            value={appearance.monoFontId}
            description={monoFont(appearance.monoFontId).description}
            onChange={(monoFontId) => onChange({ monoFontId })}
          />
        </div>
      </SettingsPanel>

      <ZoomSetting zoom={appearance.uiZoom} onChange={(uiZoom) => onChange({ uiZoom })} />
    </>
  );
}
