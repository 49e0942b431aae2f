import { IconSearch, IconSettings } from "@tabler/icons-react";
import type { ReactNode } from "react";
import { BrandMark } from "../brand";

export interface TopBarProps {
  home: boolean;
  settingsOpen: boolean;
  onBrand: () => void;
  onPalette: () => void;
  onSettings: () => void;
  tabStrip: ReactNode;
  notificationCenter: ReactNode;
}

/** The 54-pixel bar: brand, repository tabs, palette, notifications and settings. */
export function TopBar({ home, settingsOpen, onBrand, onPalette, onSettings, tabStrip, notificationCenter }: TopBarProps) {
  return (
    <header className="top-bar">
      <button type="button" className="top-bar-brand" aria-label={home ? "Ir al inicio" : "Volver al inicio"} onClick={onBrand}>
        <BrandMark className="top-bar-brand-mark" />
      </button>
      {tabStrip}
      <div className="top-bar-actions">
        <button
          type="button"
          className="palette-trigger"
          title="Abrir Command Palette · Ctrl/Cmd K"
          aria-label="Abrir Command Palette"
          onClick={onPalette}
        >
          <IconSearch size={16} aria-hidden="true" />
          <span>Buscar</span>
          <kbd>Ctrl K</kbd>
        </button>
        {notificationCenter}
        <button
          type="button"
          className={`topbar-icon-button${settingsOpen ? " is-active" : ""}`}
          title="Ajustes"
          aria-label="Abrir ajustes"
          aria-pressed={settingsOpen}
          onClick={onSettings}
        >
          <IconSettings size={18} aria-hidden="true" />
        </button>
      </div>
    </header>
  );
}
