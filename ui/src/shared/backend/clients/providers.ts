// The accounts of the hosting providers as the interface reads them: the
// profile pictures of commit authors and whether an account is connected.

import { BackendGateway } from "../gateway";
import { isRecord } from "../../repository";
import { readBitbucketAuthStatus } from "./accounts";
import { filledTextOrNull } from "./read";

export interface AuthorProfile {
  avatarUrl: string | null;
  profileUrl: string | null;
}

/** A provider's profile answer; null when it is not a record. Both addresses may be null. */
export function readAuthorProfile(value: unknown): AuthorProfile | null {
  if (!isRecord(value)) return null;
  return { avatarUrl: filledTextOrNull(value.avatarUrl), profileUrl: filledTextOrNull(value.profileUrl) };
}

export const providerClient = {
  gitlabUserProfile: async (userId: string): Promise<AuthorProfile | null> => readAuthorProfile(await BackendGateway.gitlabGetUserProfile(userId)),
  /** Whether a Bitbucket account is connected. */
  bitbucketConnected: async (): Promise<boolean> => readBitbucketAuthStatus(await BackendGateway.bitbucketAuthStatus()).account !== null,
  bitbucketCommitAuthor: async (root: string, hash: string): Promise<AuthorProfile | null> =>
    readAuthorProfile(await BackendGateway.bitbucketGetCommitAuthorProfile(root, hash)),
};
