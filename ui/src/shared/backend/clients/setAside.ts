// What a way out of a merge, rebase, cherry-pick or revert kept out of Git's reach before Git
// reset the work tree or removed a temporary worktree: the user's files, whole, at the same
// paths inside a folder of the repository's Git folder, and the backend's sentence saying so.

import { field, optionalField, recordOf, stringsOf } from "./read";

export interface SetAsideFiles {
  folder: string;
  files: string[];
  /** The sentence that tells the user what went where. */
  notice: string;
}

/** A cleanup's answer: null, or the sentence naming what it kept aside. */
export function readCleanup(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/** The answer's `setAside` field; absent when the way out kept nothing aside. */
export function readSetAside(value: unknown): SetAsideFiles | undefined {
  if (value === null || value === undefined) return undefined;
  const record = recordOf(value);
  const folder = field(record, "folder", "string");
  const files = stringsOf(field(record, "files", "array"));
  const notice = optionalField(record, "notice", "string") ?? "";
  return { folder, files, notice: notice !== "" ? notice : `Se guardaron aparte en «${folder}»: ${files.join(", ")}.` };
}
