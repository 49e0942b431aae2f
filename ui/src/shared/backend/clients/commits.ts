// Reading commits (detail, a file's diff in a commit, comparisons) and the
// actions on them: committing, editing a message, revert, cherry-pick and reset.

import { BackendGateway } from "../gateway";
import type { CommitIdentity } from "../types";
import { readDiffContents, type DiffContents } from "./diffs";
import { field, recordOf, recordsOf, textOrNull } from "./read";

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
  return recordsOf(value).map((item) => ({
    path: field(item, "path", "string"),
    oldPath: textOrNull(item.oldPath),
    status: field(item, "status", "string"),
  }));
}

export function readCommitDetail(value: unknown): CommitDetail {
  const record = recordOf(value);
  return {
    hash: field(record, "hash", "string"),
    shortHash: field(record, "shortHash", "string"),
    parents: field(record, "parents", "array").filter((parent): parent is string => typeof parent === "string"),
    subject: field(record, "subject", "string"),
    body: field(record, "body", "string"),
    authorName: field(record, "authorName", "string"),
    authorEmail: field(record, "authorEmail", "string"),
    authoredAt: field(record, "authoredAt", "string"),
    files: readChangedFiles(field(record, "files", "array")),
  };
}

export function readCommitFileDiff(value: unknown): CommitFileDiff {
  const record = recordOf(value);
  return {
    path: field(record, "path", "string"),
    commitHash: field(record, "commitHash", "string"),
    parentHash: textOrNull(record.parentHash),
    diff: field(record, "diff", "string"),
    contents: readDiffContents(record.contents),
  };
}

export function readBranchComparison(value: unknown): BranchComparison {
  const record = recordOf(value);
  return {
    leftBranch: field(record, "leftBranch", "string"),
    rightBranch: field(record, "rightBranch", "string"),
    leftOnlyCommits: field(record, "leftOnlyCommits", "number"),
    rightOnlyCommits: field(record, "rightOnlyCommits", "number"),
    files: readChangedFiles(field(record, "files", "array")),
    diff: field(record, "diff", "string"),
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
  /** Aborts the pending cherry-pick or revert; the sentence naming what was kept aside, "" when nothing. */
  abortCherryPick: async (root: string): Promise<string> => {
    const answer = await BackendGateway.abortCherryPick(root);
    return typeof answer === "string" ? answer.trim() : "";
  },
  /** Ends the pending cherry-pick or revert where it stands: the index and the files stay as they are. */
  endCherryPickKeepingChanges: async (root: string): Promise<void> => void (await BackendGateway.abortCherryPick(root, true)),
  reset: async (root: string, hash: string, mode: string): Promise<void> => void (await BackendGateway.resetToCommit(root, hash, mode)),
};
