// The application's answer to the Git layer's provider-credentials question: fetches ask
// GitLab first and Bitbucket only when GitLab makes no attempt; pushes ask Bitbucket (GitLab
// sign-ins are never handed to pushes).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bitbucket/api.h"
#include "git/remotes/provider_credentials.h"
#include "platform/secret_store.h"

namespace tw {

class AppProviderCredentials final : public git::ProviderCredentials {
 public:
  explicit AppProviderCredentials(bitbucket::Service bitbucket = {},
                                  const platform::SecretStore& store = platform::system_secret_store())
      : bitbucket_(std::move(bitbucket)), store_(store) {}

  git::CredentialEnvironment fetch_environment(const git::GitRemote& remote) override;
  git::CredentialEnvironment push_environment(const std::vector<std::string>& push_urls) override;

 private:
  bitbucket::Service bitbucket_;
  const platform::SecretStore& store_;
};

// Installs the application's provider credentials once for the rest of the process.
void install_app_provider_credentials();

}  // namespace tw
