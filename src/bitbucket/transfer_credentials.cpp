/*
 * Decides whether a fetch or a push gets askpass pairs from the stored Bitbucket sign-in. Both
 * check the remote addresses before they read the store, so other hosts never touch the
 * credential. A push then also looks at the sign-in's type and scopes.
 */
#include "bitbucket/transfer_credentials.h"

#include <algorithm>

#include "bitbucket/remote_checks.h"
#include "credentials/git_credential_env.h"
#include "credentials/session_refresh.h"

namespace tw::bitbucket {

bool has_repository_write_scope(const StoredBitbucketCredential& session) {
  // Compares whole scope entries, so a longer scope that merely contains the text does not count.
  return session.auth_type == "oauth" &&
         std::find(session.scopes.begin(), session.scopes.end(), "repository:write") != session.scopes.end();
}

std::optional<git::CredentialEnvironment> bitbucket_fetch_environment(const Service& service,
                                                                      const git::GitRemote& remote) {
  if (!is_bitbucket_https_remote(remote.fetch_url)) return std::nullopt;
  auto session = credentials::get_bitbucket_session(*service.store);
  // The failure is wrapped in a filled optional: an empty one would tell the caller that Bitbucket
  // does not apply and hide the error.
  if (!session) return git::CredentialEnvironment(session.err());
  if (!session.value()) return std::nullopt;
  auto pairs = credentials::bitbucket_askpass_env(session.value()->auth_type);
  if (!pairs) return git::CredentialEnvironment(pairs.err());
  return git::CredentialEnvironment(std::optional<git::EnvPairs>(std::move(pairs).value()));
}

git::CredentialEnvironment bitbucket_push_environment(const Service& service,
                                                      const std::vector<std::string>& push_urls) {
  const std::optional<git::EnvPairs> none;
  if (push_urls.empty()) return none;
  // One address that does not parse withholds the pairs from the whole push, even if the others
  // are Bitbucket's.
  for (const std::string& url : push_urls)
    if (!parse_bitbucket_remote(url)) return none;
  auto session = credentials::get_bitbucket_session(*service.store);
  if (!session) return session.err();
  if (!session.value()) return none;
  const StoredBitbucketCredential& stored = *session.value();
  if (stored.auth_type != "oauth") return none;
  // An error rather than `none`, since `none` would let the push go on without these pairs.
  if (!has_repository_write_scope(stored)) return Err(ErrKind::Validation, std::string(kPushNeedsWriteScope));
  auto pairs = credentials::bitbucket_askpass_env("oauth");
  if (!pairs) return pairs.err();
  return std::optional<git::EnvPairs>(std::move(pairs).value());
}

}  // namespace tw::bitbucket
