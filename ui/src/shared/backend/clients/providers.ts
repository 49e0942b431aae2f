// The accounts of the hosting providers as the interface reads them: the
// profile pictures of commit authors and whether an account is connected.

import { BackendGateway } from "../gateway";
import { recordOf } from "./read";

export interface AuthorProfile {
  avatarUrl: string | null;
  profileUrl: string | null;
}

/** A provider's profile answer; null when it is not a record. */
export function readAuthorProfile(value: unknown): AuthorProfile | null {
  if (typeof value !== "object" || value === null) return null;
  const record = recordOf(value);
  const text = (key: string) => (typeof record[key] === "string" && record[key] !== "" ? (record[key] as string) : null);
  return { avatarUrl: text("avatarUrl"), profileUrl: text("profileUrl") };
}

export const providerClient = {
  gitlabUserProfile: async (userId: string): Promise<AuthorProfile | null> => readAuthorProfile(await BackendGateway.gitlabGetUserProfile(userId)),
  /** Whether a Bitbucket account is connected. */
  bitbucketConnected: async (): Promise<boolean> => !!recordOf(await BackendGateway.bitbucketAuthStatus()).account,
  bitbucketCommitAuthor: async (root: string, hash: string): Promise<AuthorProfile | null> =>
    readAuthorProfile(await BackendGateway.bitbucketGetCommitAuthorProfile(root, hash)),
};
