// The four appearance values in local storage: read once before the first
// render, written again after every change. Storage failures give defaults
// on reading and are ignored on writing.

import {
  DEFAULT_INTERFACE_FONT_ID,
  DEFAULT_MONO_FONT_ID,
  DEFAULT_THEME_ID,
  DEFAULT_ZOOM,
  isInterfaceFontId,
  isMonoFontId,
  isThemeId,
  normaliseZoom,
} from "./catalogue";

export const THEME_KEY = "mosslantern.theme";
export const ZOOM_KEY = "mosslantern.ui-zoom";
export const INTERFACE_FONT_KEY = "mosslantern.interface-font";
export const MONO_FONT_KEY = "mosslantern.mono-font";

export interface Appearance {
  themeId: string;
  uiZoom: number;
  interfaceFontId: string;
  monoFontId: string;
}

export const defaultAppearance: Appearance = {
  themeId: DEFAULT_THEME_ID,
  uiZoom: DEFAULT_ZOOM,
  interfaceFontId: DEFAULT_INTERFACE_FONT_ID,
  monoFontId: DEFAULT_MONO_FONT_ID,
};

function readZoom(text: string | null): number {
  if (text === null || text.trim() === "") {
    return DEFAULT_ZOOM;
  }
  return normaliseZoom(Number(text)) ?? DEFAULT_ZOOM;
}

export function readStoredAppearance(storage: Storage | undefined = globalThis.localStorage): Appearance {
  try {
    if (!storage) {
      return { ...defaultAppearance };
    }
    const theme = storage.getItem(THEME_KEY);
    const sans = storage.getItem(INTERFACE_FONT_KEY);
    const mono = storage.getItem(MONO_FONT_KEY);
    return {
      themeId: isThemeId(theme) ? theme : DEFAULT_THEME_ID,
      uiZoom: readZoom(storage.getItem(ZOOM_KEY)),
      interfaceFontId: isInterfaceFontId(sans) ? sans : DEFAULT_INTERFACE_FONT_ID,
      monoFontId: isMonoFontId(mono) ? mono : DEFAULT_MONO_FONT_ID,
    };
  } catch {
    return { ...defaultAppearance };
  }
}

export function writeStoredAppearance(
  appearance: Appearance,
  storage: Storage | undefined = globalThis.localStorage,
): void {
  const pairs: [string, string][] = [
    [THEME_KEY, appearance.themeId],
    [ZOOM_KEY, String(appearance.uiZoom)],
    [INTERFACE_FONT_KEY, appearance.interfaceFontId],
    [MONO_FONT_KEY, appearance.monoFontId],
  ];
  for (const [key, value] of pairs) {
    try {
      storage?.setItem(key, value);
    } catch {
      // A full or disabled storage keeps the value for this page's life only.
    }
  }
}

/** The workspace state's appearance fields that are valid, over the given values. */
export function mergeStoredAppearance(current: Appearance, stored: Record<string, unknown>): Appearance {
  return {
    themeId: isThemeId(stored.themeId) ? stored.themeId : current.themeId,
    uiZoom: normaliseZoom(stored.uiZoom) ?? current.uiZoom,
    interfaceFontId: isInterfaceFontId(stored.interfaceFontId) ? stored.interfaceFontId : current.interfaceFontId,
    monoFontId: isMonoFontId(stored.monoFontId) ? stored.monoFontId : current.monoFontId,
  };
}
