/*
 * Decides whether a fetch from a remote gets the stored GitLab session, and answers with the
 * environment pairs for Git, a message, or none.
 */
#include "gitlab/remote_credentials.h"

#include "credentials/git_credential_env.h"
#include "credentials/session_refresh.h"
#include "gitlab/remote_check.h"
#include "gitlab/services.h"

namespace tw::gitlab {

std::optional<git::CredentialEnvironment> gitlab_fetch_environment(const git::GitRemote& remote,
                                                                   const platform::SecretStore& store) {
  // Checking the address first keeps fetches from other hosts away from the credential store.
  if (!is_gitlab_remote(remote.fetch_url)) return std::nullopt;
  auto session = credentials::ensure_gitlab_session(store);
  // A failure is wrapped in a present answer, so it does not read as none.
  if (!session) return git::CredentialEnvironment(session.err());
  if (!session.value() || !has_scope(*session.value(), "read_repository")) return std::nullopt;
  auto env = credentials::gitlab_askpass_env();
  if (!env) return git::CredentialEnvironment(env.err());
  return git::CredentialEnvironment(std::optional<git::EnvPairs>(std::move(env).value()));
}

}  // namespace tw::gitlab
