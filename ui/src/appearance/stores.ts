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
import { readStoredText, writeStoredText } from "../shared/storage";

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
  const theme = readStoredText(THEME_KEY, storage);
  const sans = readStoredText(INTERFACE_FONT_KEY, storage);
  const mono = readStoredText(MONO_FONT_KEY, storage);
  return {
    themeId: isThemeId(theme) ? theme : DEFAULT_THEME_ID,
    uiZoom: readZoom(readStoredText(ZOOM_KEY, storage)),
    interfaceFontId: isInterfaceFontId(sans) ? sans : DEFAULT_INTERFACE_FONT_ID,
    monoFontId: isMonoFontId(mono) ? mono : DEFAULT_MONO_FONT_ID,
  };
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
    writeStoredText(key, value, storage);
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
