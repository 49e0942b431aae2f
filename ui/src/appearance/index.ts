import "./fonts";
import "./palette.css";
import "./themes.css";
import "./appearance.css";

export { AppearanceSection } from "./AppearanceSection";
export type { AppearanceSectionProps } from "./AppearanceSection";
export { mergeStoredAppearance } from "./stores";
export type { Appearance } from "./stores";
export { useAppearance } from "./useAppearance";
export type { AppearanceControls } from "./useAppearance";
