// The GitHub and GitLab sign-ins: one entry each, a compact JSON record with the broker's
// OAuth tokens and their expiry times (Unix seconds).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/secret_store.h"

namespace tw::credentials {

struct StoredGitHubCredential {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> access_token_expires_at;
  std::optional<std::uint64_t> refresh_token_expires_at;
  bool operator==(const StoredGitHubCredential&) const = default;
};

struct StoredGitLabCredential {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> access_token_expires_at;
  std::vector<std::string> scopes;
  bool operator==(const StoredGitLabCredential&) const = default;
};

using platform::SecretStore;

// None when nothing is stored (not connected); else the valid record or a Spanish message.
Result<std::optional<StoredGitHubCredential>> load_stored_github_credential(
    const SecretStore& store = platform::system_secret_store());
Status save_github_credential(const StoredGitHubCredential& credential,
                              const SecretStore& store = platform::system_secret_store());
// Removes the sign-in and every other entry of its service; nothing stored is success.
Status delete_stored_github_credential(const SecretStore& store = platform::system_secret_store());

Result<std::optional<StoredGitLabCredential>> load_stored_gitlab_credential(
    const SecretStore& store = platform::system_secret_store());
Status save_gitlab_credential(const StoredGitLabCredential& credential,
                              const SecretStore& store = platform::system_secret_store());
Status delete_stored_gitlab_credential(const SecretStore& store = platform::system_secret_store());

// The stored texts, as written by the saves (exposed for the tests of the stored shape).
std::optional<std::string> stored_github_text(const StoredGitHubCredential& credential);
std::optional<std::string> stored_gitlab_text(const StoredGitLabCredential& credential);

}  // namespace tw::credentials
