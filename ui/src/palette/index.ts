import "./palette.css";

export { CommandPalette } from "./CommandPalette";
export { buildPaletteEntries } from "./entries";
export type { PaletteActions, PaletteEntry, PaletteInputs } from "./entries";
export { useShortcuts } from "./shortcuts";
export type { ShortcutCommand } from "./shortcuts";
