// The remote definitions of a repository: reading them and adding, editing
// and removing one.

import { readRemotes, type GitRemote } from "../../repository";
import { BackendGateway } from "../gateway";
import { recordOf, textOf } from "./read";

export interface RemoteUpdate {
  oldName: string;
  newName: string;
  /** Null leaves the fetch URL as it is. */
  fetchUrl: string | null;
  /** Null leaves the push URL as it is; an empty text makes it follow the fetch URL. */
  pushUrl: string | null;
}

export type RemoteProvider = "GitHub" | "GitLab" | "Bitbucket";

/** The account name of a provider's sign-in, or null when none is connected; a failed check rejects. */
async function providerAccount(provider: RemoteProvider): Promise<string | null> {
  if (provider === "GitHub") {
    const status = await BackendGateway.githubAuthStatus();
    return status === null || status === undefined ? null : textOf(recordOf(status).login);
  }
  const status = recordOf(provider === "GitLab" ? await BackendGateway.gitlabAuthStatus() : await BackendGateway.bitbucketAuthStatus());
  if (typeof status.error === "string" && status.error !== "") throw new Error(status.error);
  if (status.account === null || status.account === undefined) return null;
  const account = recordOf(status.account);
  return textOf(account.username) || textOf(account.displayName);
}

export const remoteClient = {
  providerAccount,
  list: async (repoPath: string): Promise<GitRemote[]> => readRemotes(await BackendGateway.listRemotes(repoPath)),
  add: async (repoPath: string, name: string, url: string, pushUrl: string | null): Promise<void> =>
    void (await BackendGateway.addRemote(repoPath, name, url, pushUrl)),
  /** Answers the backend's sentence about the change. */
  update: async (repoPath: string, change: RemoteUpdate): Promise<string> =>
    textOf(await BackendGateway.updateRemote(repoPath, change.oldName, change.newName, change.fetchUrl, change.pushUrl)),
  remove: async (repoPath: string, name: string): Promise<void> => void (await BackendGateway.deleteRemote(repoPath, name)),
};
