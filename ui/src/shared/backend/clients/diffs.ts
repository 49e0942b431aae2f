// Reading the diffs of the work tree and the previews of files that are not text.

import { BackendGateway } from "../gateway";
import type { FilePreviewRequest } from "../types";
import { field, recordOf, textOrNull } from "./read";

/** A file's text before and after a change, when it is text. */
export interface DiffContents {
  before: string | null;
  after: string | null;
}

/** A work-tree file's staged and unstaged changes. */
export interface FileDiff {
  path: string;
  oldPath: string | null;
  staged: string;
  unstaged: string;
  stagedContents: DiffContents;
  unstagedContents: DiffContents;
}

export interface PreviewSide {
  status: string;
  size: number | null;
  base64: string | null;
}

export interface FilePreview {
  mimeType: string;
  kind: string;
  before: PreviewSide;
  after: PreviewSide;
}

export function readDiffContents(value: unknown): DiffContents {
  const record = recordOf(value);
  return { before: textOrNull(record.before), after: textOrNull(record.after) };
}

export function readFileDiff(value: unknown): FileDiff {
  const record = recordOf(value);
  return {
    path: field(record, "path", "string"),
    oldPath: textOrNull(record.oldPath),
    staged: field(record, "staged", "string"),
    unstaged: field(record, "unstaged", "string"),
    stagedContents: readDiffContents(record.stagedContents),
    unstagedContents: readDiffContents(record.unstagedContents),
  };
}

function readSide(value: unknown): PreviewSide {
  const record = recordOf(value);
  return {
    status: field(record, "status", "string") || "unavailable",
    size: typeof record.size === "number" ? record.size : null,
    base64: textOrNull(record.base64),
  };
}

export function readFilePreview(value: unknown): FilePreview {
  const record = recordOf(value);
  return {
    mimeType: field(record, "mimeType", "string") || "application/octet-stream",
    kind: field(record, "kind", "string"),
    before: readSide(record.before),
    after: readSide(record.after),
  };
}

export const diffClient = {
  /** The staged and unstaged changes of a work-tree file. */
  fileDiff: async (root: string, path: string, oldPath: string | null): Promise<FileDiff> =>
    readFileDiff(await BackendGateway.getFileDiff(root, path, oldPath)),
  preview: async (request: FilePreviewRequest): Promise<FilePreview> => readFilePreview(await BackendGateway.getFilePreview(request)),
};
