// Small readers the clients narrow answers with.

import { isRecord } from "../../repository";

export const recordOf = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};

export const textOf = (value: unknown, fallback = ""): string => (typeof value === "string" ? value : fallback);

export const textOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);

/** A whole number of zero or more, or null for anything else. */
export const countOrNull = (value: unknown): number | null => (typeof value === "number" && Number.isInteger(value) && value >= 0 ? value : null);

/** A whole number of zero or more; anything else counts as none. */
export const countOf = (value: unknown): number => countOrNull(value) ?? 0;

export const stringsOf = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];

/** The records of a list answer; anything else in it is left out. */
export const recordsOf = (value: unknown): Record<string, unknown>[] => (Array.isArray(value) ? value.filter(isRecord) : []);

/** Text that says something; an empty text or anything else is null. */
export const filledTextOrNull = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);
