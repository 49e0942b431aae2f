// The identity commits are signed with: Git's global identity and the
// provider accounts that may offer one (read by `shared/identity`).

import { readGlobalIdentity, type GlobalCommitIdentity } from "../../identity/commitIdentity";
import { BackendGateway } from "../gateway";

/** The calls the identity rules read; a screen's test hands its own. */
export type IdentityCalls = Pick<
  BackendGateway,
  | "githubAuthStatus"
  | "gitlabAuthStatus"
  | "bitbucketAuthStatus"
  | "bitbucketCurrentCommitIdentity"
  | "getGlobalCommitIdentity"
  | "saveGlobalCommitIdentity"
>;

export const identityCalls: IdentityCalls = BackendGateway;

export const identityClient = {
  global: async (): Promise<GlobalCommitIdentity> => readGlobalIdentity(await BackendGateway.getGlobalCommitIdentity()),
};
