// Small readers the clients narrow answers with.

/** A plain object (not null, not an array). */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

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

/** What a field of an answer must hold. */
export type FieldType = "string" | "number" | "boolean" | "array";

interface FieldValue {
  string: string;
  number: number;
  boolean: boolean;
  array: unknown[];
}

const EMPTY: { [K in FieldType]: () => FieldValue[K] } = { string: () => "", number: () => 0, boolean: () => false, array: () => [] };

// In development and tests a missing or mistyped field the backend always sends is a defect to
// see at once; in the built application the reader falls back to an empty value.
const STRICT = import.meta.env.DEV || import.meta.env.MODE === "test";

function holds(value: unknown, type: FieldType): boolean {
  return type === "array" ? Array.isArray(value) : typeof value === type;
}

/**
 * A field the backend's answer always holds, of the type named. A missing or mistyped one
 * throws in development and tests, and reads as an empty value (`""`, 0, false, []) in production.
 */
export function field<T extends FieldType>(record: Record<string, unknown>, name: string, type: T): FieldValue[T] {
  const value = record[name];
  if (holds(value, type)) return value as FieldValue[T];
  if (STRICT) throw new TypeError(`The answer's field "${name}" should be a ${type}, and is ${JSON.stringify(value) ?? "undefined"}.`);
  return EMPTY[type]();
}

/**
 * A field the backend sends as null (or leaves out) when it has nothing to say, else of the
 * type named. Null and absent read as null; any other type throws in development and tests,
 * and reads as null in production.
 */
export function optionalField<T extends FieldType>(record: Record<string, unknown>, name: string, type: T): FieldValue[T] | null {
  const value = record[name];
  if (value === null || value === undefined) return null;
  if (holds(value, type)) return value as FieldValue[T];
  if (STRICT) throw new TypeError(`The answer's field "${name}" should be a ${type} or null, and is ${JSON.stringify(value)}.`);
  return null;
}
