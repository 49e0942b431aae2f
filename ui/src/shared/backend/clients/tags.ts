// The tags of a repository: the list with the commit each tag marks, the
// commit a new tag would mark, and creating, deleting and pushing one tag.

import { BackendGateway } from "../gateway";
import { field, recordOf, recordsOf } from "./read";

/** One tag and the commit it marks (an annotated tag's commit, not the tag object). */
export interface GitTag {
  name: string;
  commitHash: string;
  shortHash: string;
  commitSubject: string;
  /** Creation date in strict ISO 8601; empty when Git gives none. */
  createdAt: string;
}

/** The commit a new tag would mark, with what was resolved ("HEAD", a branch, "Commit abc1234"). */
export interface TagTarget {
  reference: string;
  commitHash: string;
  shortHash: string;
  subject: string;
}

/** Narrows a `list_tags` answer; entries without a name or a hash are left out. */
export function readTags(value: unknown): GitTag[] {
  return recordsOf(value)
    .map((item) => {
      const commitHash = field(item, "commitHash", "string");
      return {
        name: field(item, "name", "string"),
        commitHash,
        shortHash: field(item, "shortHash", "string") || commitHash.slice(0, 7),
        commitSubject: field(item, "commitSubject", "string"),
        createdAt: field(item, "createdAt", "string"),
      };
    })
    .filter((tag) => tag.name !== "" && tag.commitHash !== "");
}

/** Narrows a resolved target; rejects an answer without a commit hash. */
export function readTagTarget(value: unknown): TagTarget {
  const item = recordOf(value);
  const commitHash = typeof item.commitHash === "string" ? item.commitHash : "";
  if (commitHash === "") throw new Error("No se pudo resolver el commit objetivo.");
  return {
    reference: field(item, "reference", "string"),
    commitHash,
    shortHash: field(item, "shortHash", "string") || commitHash.slice(0, 7),
    subject: field(item, "subject", "string"),
  };
}

export const tagClient = {
  list: async (repoPath: string): Promise<GitTag[]> => readTags(await BackendGateway.listTags(repoPath)),
  /** HEAD's commit, or the tip of `branchName`. */
  resolveTarget: async (repoPath: string, branchName: string | null): Promise<TagTarget> =>
    readTagTarget(await BackendGateway.resolveTagTarget(repoPath, branchName)),
  resolveCommitTarget: async (repoPath: string, commitHash: string): Promise<TagTarget> =>
    readTagTarget(await BackendGateway.resolveCommitTagTarget(repoPath, commitHash)),
  create: async (repoPath: string, name: string, message: string, targetCommitHash: string, annotated: boolean): Promise<void> =>
    void (await BackendGateway.createTag(repoPath, name, message, targetCommitHash, annotated)),
  remove: async (repoPath: string, name: string): Promise<void> => void (await BackendGateway.deleteTag(repoPath, name)),
  push: async (repoPath: string, remoteName: string, tagName: string): Promise<void> =>
    void (await BackendGateway.pushTagRemote(repoPath, remoteName, tagName)),
};
