// The seam through which fetches and pushes get a provider's stored sign-in (GitLab,
// Bitbucket) as a Git credential environment. Until a provider is installed here every
// transfer uses Git's own credentials (credential helpers, SSH keys), as it does for any
// remote that is not a provider's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "git/remotes.h"
#include "git/runner.h"

namespace tw::git {

// What a provider answers for one transfer: the pairs that give Git the sign-in through
// the askpass mode, none for Git's own credentials, or a message that stops the command.
using CredentialEnvironment = Result<std::optional<EnvPairs>>;

class ProviderCredentials {
 public:
  virtual ~ProviderCredentials() = default;
  // For fetching a remote, from its listed record (user information already masked).
  // GitLab is asked first and Bitbucket only when GitLab made no attempt.
  virtual CredentialEnvironment fetch_environment(const GitRemote& remote) = 0;
  // For pushing to a remote whose configured push URLs are these (unmasked, at least one).
  virtual CredentialEnvironment push_environment(const std::vector<std::string>& push_urls) = 0;
};

// The installed provider; by default one that never has a sign-in.
ProviderCredentials& provider_credentials();
// Installs a provider for the rest of the process (nullptr: back to the default). The
// object must outlive every transfer that may still ask it.
void install_provider_credentials(ProviderCredentials* provider);

}  // namespace tw::git
