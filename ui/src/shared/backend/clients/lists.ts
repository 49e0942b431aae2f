// Readers of the list answers whose records only contribute a name.

import { isRecord } from "../../repository";

/** The names in a list answer, whatever shape its records take: the first non-empty field of `fields`. */
export function readNames(value: unknown, fields: readonly string[] = ["name"]): string[] {
  if (!Array.isArray(value)) return [];
  return value
    .map((item) => {
      if (typeof item === "string") return item;
      if (isRecord(item)) {
        for (const field of fields) {
          const text = item[field];
          if (typeof text === "string" && text !== "") return text;
        }
      }
      return null;
    })
    .filter((item): item is string => item !== null);
}
