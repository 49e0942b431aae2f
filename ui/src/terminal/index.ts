export { TerminalDock } from "./TerminalDock";
export type { TerminalPanelProps } from "./TerminalPanel";
