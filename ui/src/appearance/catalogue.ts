// The colour themes, fonts and font presets the user can choose from.

export interface ThemeOption {
  id: string;
  name: string;
  description: string;
  swatches: readonly [string, string, string];
  group: "original" | "community";
  source?: string;
  license?: string;
}

export interface FontOption {
  id: string;
  name: string;
  description: string;
  family: string;
}

export interface FontPreset {
  id: string;
  name: string;
  description: string;
  interfaceFontId: string;
  monoFontId: string;
}

export const DEFAULT_THEME_ID = "moss";
export const DEFAULT_INTERFACE_FONT_ID = "ibm-plex-sans";
export const DEFAULT_MONO_FONT_ID = "ibm-plex-mono";
export const DEFAULT_ZOOM = 100;
export const MIN_ZOOM = 80;
export const MAX_ZOOM = 140;
export const ZOOM_STEP = 10;

export const themes: readonly ThemeOption[] = [
  { id: "moss", name: "Tarnwick Moss", description: "Carbón, musgo, cobre y ochre.", swatches: ["#0C100E", "#79A87B", "#C7865A"], group: "original" },
  { id: "forge", name: "Tarnwick Forge", description: "Taller, metal envejecido y cobre.", swatches: ["#11100F", "#C87D4F", "#9BA675"], group: "original" },
  { id: "field", name: "Tarnwick Field", description: "Sage, oliva y arcilla serena.", swatches: ["#10120F", "#A7AE72", "#D09561"], group: "original" },
  { id: "oxide", name: "Tarnwick Oxide", description: "Terracota editorial y cálida.", swatches: ["#130F0E", "#B96546", "#B4A36A"], group: "original" },
  { id: "paper", name: "Tarnwick Paper", description: "Papel cálido y verde bosque.", swatches: ["#EDEBE4", "#526B55", "#A45F43"], group: "original" },
  { id: "tokyo-night", name: "Tokyo Night", description: "Azul nocturno, índigo y cyan suave.", swatches: ["#1A1B26", "#7AA2F7", "#BB9AF7"], group: "community", source: "tokyo-night/tokyo-night-vscode-theme", license: "MIT" },
  { id: "dracula", name: "Dracula", description: "Violeta oscuro con cyan y rosa eléctrico.", swatches: ["#282A36", "#BD93F9", "#FF79C6"], group: "community", source: "dracula/dracula-theme", license: "MIT" },
  { id: "nord", name: "Nord", description: "Polar Night, Frost y Aurora.", swatches: ["#2E3440", "#88C0D0", "#A3BE8C"], group: "community", source: "nordtheme/nord", license: "MIT" },
  { id: "catppuccin", name: "Catppuccin", description: "Pasteles suaves sobre Mocha profundo.", swatches: ["#1E1E2E", "#89B4FA", "#CBA6F7"], group: "community", source: "catppuccin/catppuccin", license: "MIT" },
  { id: "solarized", name: "Solarized", description: "Azul petróleo, cyan y amarillo solar.", swatches: ["#002B36", "#268BD2", "#B58900"], group: "community", source: "altercation/solarized", license: "MIT-style" },
  { id: "one-dark", name: "One Dark", description: "Carbón editorial con azul y dorado.", swatches: ["#282C34", "#61AFEF", "#E5C07B"], group: "community", source: "atom/one-dark-ui", license: "MIT" },
  { id: "gruvbox", name: "Gruvbox", description: "Retro groove, tierra y amarillo cálido.", swatches: ["#282828", "#B8BB26", "#FE8019"], group: "community", source: "morhetz/gruvbox", license: "MIT/X11" },
];

export const interfaceFonts: readonly FontOption[] = [
  { id: "ibm-plex-sans", name: "IBM Plex Sans", description: "Técnica, editorial y distintiva.", family: '"IBM Plex Sans", sans-serif' },
  { id: "public-sans", name: "Public Sans", description: "Neutral, clara y práctica.", family: '"Public Sans", sans-serif' },
  { id: "source-sans-3", name: "Source Sans 3", description: "Profesional y refinada para interfaces densas.", family: '"Source Sans 3", sans-serif' },
  { id: "barlow", name: "Barlow", description: "Industrial, compacta y con personalidad.", family: '"Barlow", sans-serif' },
  { id: "inter", name: "Inter", description: "Familiar, limpia y muy legible.", family: '"Inter", sans-serif' },
];

export const monoFonts: readonly FontOption[] = [
  { id: "ibm-plex-mono", name: "IBM Plex Mono", description: "Técnica y cohesionada con la interfaz.", family: '"IBM Plex Mono", monospace' },
  { id: "jetbrains-mono", name: "JetBrains Mono", description: "Enfocada en desarrollo y muy legible.", family: '"JetBrains Mono", monospace' },
  { id: "source-code-pro", name: "Source Code Pro", description: "Clásica, precisa y familiar.", family: '"Source Code Pro", monospace' },
];

export const fontPresets: readonly FontPreset[] = [
  { id: "mosslantern", name: "Tarnwick", description: "Plex Sans + Plex Mono", interfaceFontId: "ibm-plex-sans", monoFontId: "ibm-plex-mono" },
  { id: "clean", name: "Clean", description: "Public Sans + JetBrains Mono", interfaceFontId: "public-sans", monoFontId: "jetbrains-mono" },
  { id: "studio", name: "Studio", description: "Source Sans 3 + Source Code Pro", interfaceFontId: "source-sans-3", monoFontId: "source-code-pro" },
  { id: "industrial", name: "Industrial", description: "Barlow + Plex Mono", interfaceFontId: "barlow", monoFontId: "ibm-plex-mono" },
  { id: "developer", name: "Developer", description: "Plex Sans + JetBrains Mono", interfaceFontId: "ibm-plex-sans", monoFontId: "jetbrains-mono" },
  { id: "classic", name: "Classic", description: "Inter + JetBrains Mono", interfaceFontId: "inter", monoFontId: "jetbrains-mono" },
];

export function isThemeId(value: unknown): value is string {
  return typeof value === "string" && themes.some((theme) => theme.id === value);
}

export function isInterfaceFontId(value: unknown): value is string {
  return typeof value === "string" && interfaceFonts.some((font) => font.id === value);
}

export function isMonoFontId(value: unknown): value is string {
  return typeof value === "string" && monoFonts.some((font) => font.id === value);
}

/** A finite zoom rounded to the nearest step (halves up) and clamped; else null. */
export function normaliseZoom(value: unknown): number | null {
  if (typeof value !== "number" || !Number.isFinite(value)) {
    return null;
  }
  const rounded = Math.floor(value / ZOOM_STEP + 0.5) * ZOOM_STEP;
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, rounded));
}

export function presetFor(interfaceFontId: string, monoFontId: string): FontPreset | null {
  return fontPresets.find((preset) => preset.interfaceFontId === interfaceFontId && preset.monoFontId === monoFontId) ?? null;
}

export function interfaceFont(id: string): FontOption {
  return interfaceFonts.find((font) => font.id === id) ?? interfaceFonts[0];
}

export function monoFont(id: string): FontOption {
  return monoFonts.find((font) => font.id === id) ?? monoFonts[0];
}
