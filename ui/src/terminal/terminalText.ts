// The terminal panel's text rules: prompts, the clean-up of shell output and the panel's height.

/** The prompt shown before the session answers with its own. */
export function initialTerminalPrompt(repoPath: string, userAgent: string = typeof navigator === "undefined" ? "" : navigator.userAgent): string {
  if (repoPath.includes("\\") || userAgent.toLowerCase().includes("windows")) return `PS ${repoPath.replaceAll("/", "\\")}>`;
  return `${repoPath} $`;
}

/** The prompt after a command left the shell in `folder`, in the form of the current prompt. */
export function promptAfterCommand(prompt: string, folder: string): string {
  if (prompt.startsWith("PS ")) return `PS ${folder.replaceAll("/", "\\")}>`;
  if (prompt.endsWith(">")) return `${folder.replaceAll("/", "\\")}>`;
  return `${folder} $`;
}

// Control sequences (ESC [ ... final byte) and operating-system commands (ESC ] ... BEL or ESC \).
const ESCAPES = /\u001b\[[0-?]*[ -/]*[@-~]|\u001b\][^\u0007]*?(?:\u0007|\u001b\\)/g;

/** Output as shown: line ends unified, escape sequences removed, no line ends at the very end. */
export function cleanTerminalOutput(output: string): string {
  return output.replaceAll("\r\n", "\n").replaceAll("\r", "\n").replace(ESCAPES, "").replace(/\n+$/, "");
}

/** Commands the panel answers itself by emptying its entries. */
export function isClearCommand(command: string): boolean {
  return ["clear", "cls", "clear-host"].includes(command.toLowerCase());
}

export const START_HEIGHT = 260;
export const MIN_HEIGHT = 190;
const MAX_HEIGHT = 460;

/** The largest height the window allows now (460 without a window). */
export function maxTerminalHeight(innerHeight: number | null = typeof window === "undefined" ? null : window.innerHeight): number {
  if (innerHeight === null) return MAX_HEIGHT;
  return Math.max(MIN_HEIGHT, Math.min(MAX_HEIGHT, innerHeight - 180));
}

export function clampTerminalHeight(height: number, innerHeight?: number | null): number {
  return Math.round(Math.min(maxTerminalHeight(innerHeight), Math.max(MIN_HEIGHT, height)));
}
