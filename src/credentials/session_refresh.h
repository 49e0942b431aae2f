// The GitLab and Bitbucket sign-in getters: load the stored sign-in and, when its access
// token expires within a minute, renew it through the broker and store the renewed one
// before handing it on. Callers get no sign-in (not connected), one usable at once, or a
// message. The calls block on the credential store and the broker; run them off the main
// thread. A due sign-in is renewed once per provider at a time: calls that need it meanwhile
// wait for that renewal and share its outcome, and a renewal reads the stored sign-in again
// first, so one another call just renewed is used as it is (renewal_flight.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "credentials/bitbucket_record.h"
#include "credentials/stored_sign_ins.h"
#include "platform/secret_store.h"

namespace tw::credentials {

// A sign-in is due when its recorded expiry is at most this far ahead.
inline constexpr std::uint64_t kRefreshMarginSeconds = 60;
// A renewed Bitbucket sign-in whose answer names no lifetime is given this one, so it is
// renewed again in time instead of being kept until the provider refuses it.
inline constexpr std::uint64_t kBitbucketAssumedLifetimeSeconds = 3600;

inline constexpr std::string_view kBitbucketSessionExpired =
    "La sesión de Bitbucket expiró. Conecta tu cuenta de nuevo.";
inline constexpr std::string_view kGitLabSessionExpired = "La sesión de GitLab expiró. Conecta tu cuenta de nuevo.";

// Whole seconds since 1970 from the system clock; 0 for a clock set earlier.
std::uint64_t unix_now();

Result<std::optional<StoredBitbucketCredential>> get_bitbucket_session(
    const platform::SecretStore& store = platform::system_secret_store(), std::uint64_t now = unix_now());

// The sign-in unchanged when it is not due (API-token sign-ins never are), else renewed and stored.
Result<StoredBitbucketCredential> refresh_bitbucket_session_if_needed(
    const StoredBitbucketCredential& credential, const platform::SecretStore& store = platform::system_secret_store(),
    std::uint64_t now = unix_now());

Result<std::optional<StoredGitLabCredential>> ensure_gitlab_session(
    const platform::SecretStore& store = platform::system_secret_store(), std::uint64_t now = unix_now());

// The words of a scope text split at space, tab, line feed, form feed, carriage return and
// comma; empty pieces dropped, the rest kept in order as they are.
std::vector<std::string> split_scopes(const std::optional<std::string>& scope);

// The GitLab scopes this application knows, in order, each once; split at Unicode white space.
std::vector<std::string> parse_gitlab_scopes(const std::optional<std::string>& scope);

}  // namespace tw::credentials
