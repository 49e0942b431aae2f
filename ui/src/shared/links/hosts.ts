// Hosts the interface may send the user to. They are build configuration:
// changing the backend's broker address does not widen this list.

export type Provider = "GitHub" | "GitLab" | "Bitbucket";

export const GITHUB_HOST = "github.com";
export const GITLAB_HOST = "gitlab.com";
export const BITBUCKET_HOST = "bitbucket.org";

export const providerHosts: Readonly<Record<string, Provider>> = {
  [GITHUB_HOST]: "GitHub",
  [GITLAB_HOST]: "GitLab",
  [BITBUCKET_HOST]: "Bitbucket",
};

export const ATLASSIAN_ACCOUNT_HOST = "id.atlassian.com";
export const GIT_PROJECT_HOST = "git-scm.com";
export const BROKER_HOST = "auth.tarnwick.app";

export const GITLAB_CALLBACK = `https://${BROKER_HOST}/oauth/callback/gitlab`;
export const BITBUCKET_CALLBACK = `https://${BROKER_HOST}/oauth/callback/bitbucket`;
