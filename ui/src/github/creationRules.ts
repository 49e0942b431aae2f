// The rules of the GitHub creation panel: the repository name, the
// description's length and when the form may be sent.

export const NAME_LIMIT = 100;
export const DESCRIPTION_LIMIT = 350;

const NAME_PATTERN = /^[A-Za-z0-9][A-Za-z0-9._-]*$/;

/** Characters as the user counts them (Unicode scalar values, not UTF-16 units). */
export const characterCount = (text: string): number => Array.from(text).length;

/** 1 to 100 characters, a letter or digit first, then letters, digits, ".", "_" or "-", not ending with ".". */
export function isValidGitHubName(name: string): boolean {
  const trimmed = name.trim();
  return characterCount(trimmed) >= 1 && characterCount(trimmed) <= NAME_LIMIT && NAME_PATTERN.test(trimmed) && !trimmed.endsWith(".");
}

export type OptionsState = "missing" | "loading" | "loaded" | "failed";

export interface SubmitState {
  connected: boolean;
  options: OptionsState;
  gitignoreTemplate: string;
  licenseTemplate: string;
  name: string;
  description: string;
  openAfter: boolean;
  destination: string;
  running: boolean;
}

export function canSubmitCreation(state: SubmitState): boolean {
  const optionsReady = state.options === "loaded" || (state.options === "failed" && state.gitignoreTemplate === "" && state.licenseTemplate === "");
  return (
    state.connected &&
    optionsReady &&
    isValidGitHubName(state.name) &&
    characterCount(state.description) <= DESCRIPTION_LIMIT &&
    (!state.openAfter || state.destination.trim() !== "") &&
    !state.running
  );
}
