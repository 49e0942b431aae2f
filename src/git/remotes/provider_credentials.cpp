/*
 * Keeps one process-wide pointer to the credential provider; while it is null, a fallback that
 * never has a sign-in answers in its place.
 */
#include "git/remotes/provider_credentials.h"

#include <atomic>

namespace tw::git {
namespace {

class NoProviderCredentials final : public ProviderCredentials {
 public:
  CredentialEnvironment fetch_environment(const GitRemote&) override { return std::optional<EnvPairs>{}; }
  CredentialEnvironment push_environment(const std::vector<std::string>&) override { return std::optional<EnvPairs>{}; }
};

NoProviderCredentials& none() {
  static NoProviderCredentials provider;
  return provider;
}

// Being a function-local static, the pointer is built on first use, so even a call during static
// initialization finds it ready.
std::atomic<ProviderCredentials*>& installed() {
  static std::atomic<ProviderCredentials*> provider{nullptr};
  return provider;
}

}  // namespace

ProviderCredentials& provider_credentials() {
  ProviderCredentials* provider = installed().load();
  return provider != nullptr ? *provider : none();
}

void install_provider_credentials(ProviderCredentials* provider) { installed().store(provider); }

}  // namespace tw::git
