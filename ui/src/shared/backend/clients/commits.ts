// Reading commits (detail, a file's diff in a commit, comparisons) and the
// actions on them: committing, editing a message, revert, cherry-pick and reset.

import { BackendGateway } from "../gateway";
import type { CommitIdentity } from "../types";
import { readDiffContents, type DiffContents } from "./diffs";
import { recordOf, recordsOf, stringsOf, textOf, textOrNull } from "./read";

export interface ChangedFile {
  path: string;
  oldPath: string | null;
  status: string;
}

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

export interface BranchComparison {
  leftBranch: string;
  rightBranch: string;
  leftOnlyCommits: number;
  rightOnlyCommits: number;
  files: ChangedFile[];
  diff: string;
}

export function readChangedFiles(value: unknown): ChangedFile[] {
  return recordsOf(value).map((item) => ({ path: textOf(item.path), oldPath: textOrNull(item.oldPath), status: textOf(item.status) }));
}

export function readCommitDetail(value: unknown): CommitDetail {
  const record = recordOf(value);
  return {
    hash: textOf(record.hash),
    shortHash: textOf(record.shortHash),
    parents: stringsOf(record.parents),
    subject: textOf(record.subject),
    body: textOf(record.body),
    authorName: textOf(record.authorName),
    authorEmail: textOf(record.authorEmail),
    authoredAt: textOf(record.authoredAt),
    files: readChangedFiles(record.files),
  };
}

export function readCommitFileDiff(value: unknown): CommitFileDiff {
  const record = recordOf(value);
  return {
    path: textOf(record.path),
    commitHash: textOf(record.commitHash),
    parentHash: textOrNull(record.parentHash),
    diff: textOf(record.diff),
    contents: readDiffContents(record.contents),
  };
}

export function readBranchComparison(value: unknown): BranchComparison {
  const record = recordOf(value);
  const count = (key: string) => (typeof record[key] === "number" ? (record[key] as number) : 0);
  return {
    leftBranch: textOf(record.leftBranch),
    rightBranch: textOf(record.rightBranch),
    leftOnlyCommits: count("leftOnlyCommits"),
    rightOnlyCommits: count("rightOnlyCommits"),
    files: readChangedFiles(record.files),
    diff: textOf(record.diff),
  };
}

export const commitClient = {
  detail: async (root: string, hash: string): Promise<CommitDetail> => readCommitDetail(await BackendGateway.getCommitDetail(root, hash)),
  fileDiff: async (root: string, hash: string, path: string, parentHash: string | null, oldPath: string | null): Promise<CommitFileDiff> =>
    readCommitFileDiff(await BackendGateway.getCommitFileDiff(root, hash, path, parentHash, oldPath)),
  compareBranches: async (root: string, left: string, right: string): Promise<BranchComparison> =>
    readBranchComparison(await BackendGateway.compareBranches(root, left, right)),
  compareCommits: async (root: string, left: string, right: string): Promise<BranchComparison> =>
    readBranchComparison(await BackendGateway.compareCommits(root, left, right)),

  commit: async (root: string, message: string, identity: CommitIdentity): Promise<void> =>
    void (await BackendGateway.commitChanges(root, message, identity)),
  editMessage: async (root: string, hash: string, message: string): Promise<void> =>
    void (await BackendGateway.editCommitMessage(root, hash, message)),
  /** Reverts a commit; a merge commit is reverted against its first parent. */
  revert: async (root: string, hash: string, mainline: number | null): Promise<void> =>
    void (await BackendGateway.revertCommit(root, hash, mainline)),
  cherryPick: async (root: string, hash: string): Promise<void> => void (await BackendGateway.cherryPickCommit(root, hash)),
  continueCherryPick: async (root: string): Promise<void> => void (await BackendGateway.continueCherryPick(root)),
  abortCherryPick: async (root: string): Promise<void> => void (await BackendGateway.abortCherryPick(root)),
  reset: async (root: string, hash: string, mode: string): Promise<void> => void (await BackendGateway.resetToCommit(root, hash, mode)),
};
