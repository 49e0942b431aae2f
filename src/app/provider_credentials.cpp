/*
 * Connects the Git layer's credential requests to the GitLab and Bitbucket helpers through one
 * provider object.
 */
#include "app/provider_credentials.h"

#include "bitbucket/transfer_credentials.h"
#include "gitlab/remote_credentials.h"

namespace tw {

git::CredentialEnvironment AppProviderCredentials::fetch_environment(const git::GitRemote& remote) {
  if (auto gitlab = gitlab::gitlab_fetch_environment(remote, store_)) return std::move(*gitlab);
  if (auto bitbucket = bitbucket::bitbucket_fetch_environment(bitbucket_, remote)) return std::move(*bitbucket);
  // An empty optional reports that neither service made an attempt.
  return std::optional<git::EnvPairs>{};
}

git::CredentialEnvironment AppProviderCredentials::push_environment(const std::vector<std::string>& push_urls) {
  return bitbucket::bitbucket_push_environment(bitbucket_, push_urls);
}

void install_app_provider_credentials() {
  // Static because the Git layer receives its address, which must stay valid after this function
  // returns.
  static AppProviderCredentials provider;
  git::install_provider_credentials(&provider);
}

}  // namespace tw
