import { readStoredText, writeStoredJson } from "../storage";

export type ConfirmCategory = "remote" | "destructive" | "history";

export type ConfirmationPreferences = Record<ConfirmCategory, boolean>;

export const CONFIRMATION_KEY = "tarnwick.confirmation-preferences";

export const defaultConfirmationPreferences: ConfirmationPreferences = {
  remote: true,
  destructive: true,
  history: true,
};

/** Each flag is on unless stored as exactly false; unreadable text gives all on. */
export function parseConfirmationPreferences(text: string | null): ConfirmationPreferences {
  if (text === null) return { ...defaultConfirmationPreferences };
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null || Array.isArray(value)) {
      return { ...defaultConfirmationPreferences };
    }
    const stored = value as Record<string, unknown>;
    return {
      remote: stored.remote !== false,
      destructive: stored.destructive !== false,
      history: stored.history !== false,
    };
  } catch {
    return { ...defaultConfirmationPreferences };
  }
}

export function readConfirmationPreferences(storage: Storage | undefined = globalThis.localStorage): ConfirmationPreferences {
  return parseConfirmationPreferences(readStoredText(CONFIRMATION_KEY, storage));
}

export function writeConfirmationPreferences(
  preferences: ConfirmationPreferences,
  storage: Storage | undefined = globalThis.localStorage,
): void {
  writeStoredJson(CONFIRMATION_KEY, preferences, storage);
}
