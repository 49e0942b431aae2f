import "./settings.css";

export { GitSection } from "./GitSection";
export type { AutoFetchStatus, GitPreferences } from "./GitSection";
export { QuickStartCard, SettingsView } from "./SettingsView";
export { settingsSections, type SettingsSectionId } from "./sections";
export { TerminalShellPanel } from "./TerminalShellPanel";
