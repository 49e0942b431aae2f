import { useCallback, useEffect, useLayoutEffect, useMemo, useState, type CSSProperties } from "react";
import { interfaceFont, monoFont } from "./catalogue";
import { readStoredAppearance, writeStoredAppearance, type Appearance } from "./stores";

export interface AppearanceControls {
  appearance: Appearance;
  setAppearance: (change: Partial<Appearance>) => void;
  /** The theme attribute and inline variables of the shell element. */
  shellProps: { "data-theme": string; style: CSSProperties };
}

/**
 * Owns the four appearance values: read from local storage before the first
 * render, written back after every change, and applied to the document root
 * before the page paints.
 */
export function useAppearance(): AppearanceControls {
  const [appearance, setState] = useState<Appearance>(() => readStoredAppearance());

  const setAppearance = useCallback((change: Partial<Appearance>) => {
    setState((current) => ({ ...current, ...change }));
  }, []);

  const sans = interfaceFont(appearance.interfaceFontId).family;
  const mono = monoFont(appearance.monoFontId).family;

  useLayoutEffect(() => {
    const root = document.documentElement;
    root.setAttribute("data-theme", appearance.themeId);
    root.style.setProperty("--mlq-font-sans", sans);
    root.style.setProperty("--mlq-font-mono", mono);
    root.style.colorScheme = appearance.themeId === "paper" ? "light" : "dark";
  }, [appearance.themeId, sans, mono]);

  useEffect(() => {
    writeStoredAppearance(appearance);
  }, [appearance]);

  const shellProps = useMemo(
    () => ({
      "data-theme": appearance.themeId,
      style: {
        "--mlq-ui-zoom": String(appearance.uiZoom / 100),
        "--mlq-font-sans": sans,
        "--mlq-font-mono": mono,
      } as CSSProperties,
    }),
    [appearance.themeId, appearance.uiZoom, sans, mono],
  );

  return { appearance, setAppearance, shellProps };
}
