// The commit detail and commit file diff as the backend gives them.

import type { DiffContents } from "../shared/diff";
import { readChangedFiles, type ChangedFile } from "./fileTree";

export interface CommitDetail {
  hash: string;
  shortHash: string;
  parents: string[];
  subject: string;
  body: string;
  authorName: string;
  authorEmail: string;
  authoredAt: string;
  files: ChangedFile[];
}

export interface CommitFileDiff {
  path: string;
  commitHash: string;
  parentHash: string | null;
  diff: string;
  contents: DiffContents;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

export function readCommitDetail(value: unknown): CommitDetail {
  const record = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  return {
    hash: text(record.hash),
    shortHash: text(record.shortHash),
    parents: Array.isArray(record.parents) ? record.parents.filter((item): item is string => typeof item === "string") : [],
    subject: text(record.subject),
    body: text(record.body),
    authorName: text(record.authorName),
    authorEmail: text(record.authorEmail),
    authoredAt: text(record.authoredAt),
    files: readChangedFiles(record.files),
  };
}

export function readCommitFileDiff(value: unknown): CommitFileDiff {
  const record = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const contents = typeof record.contents === "object" && record.contents !== null ? (record.contents as Record<string, unknown>) : {};
  return {
    path: text(record.path),
    commitHash: text(record.commitHash),
    parentHash: typeof record.parentHash === "string" ? record.parentHash : null,
    diff: text(record.diff),
    contents: {
      before: typeof contents.before === "string" ? contents.before : null,
      after: typeof contents.after === "string" ? contents.after : null,
    },
  };
}
