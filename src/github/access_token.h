// The access token of the stored GitHub sign-in, renewed through the sign-in broker when it
// expires within a minute. Blocks on the secret store and the broker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "credentials/stored_sign_ins.h"
#include "github/api.h"
#include "oauth_broker/broker_messages.h"

namespace tw::github {

inline constexpr std::string_view kSessionExpired = "La sesión de GitHub expiró. Conecta tu cuenta de nuevo.";
// A token is renewed when its expiry is at most this far ahead.
inline constexpr std::uint64_t kRenewalMarginSeconds = 60;
// A renewal answer that names no lifetime is given this one, so the sign-in is renewed again
// in time instead of being used until GitHub refuses it.
inline constexpr std::uint64_t kAssumedTokenLifetimeSeconds = 3600;

// None when no sign-in is stored (each command answers its own sentence then); the token;
// or the message of the store, the broker or the save. One renewal runs at a time, shared by
// the calls that need it meanwhile (credentials/renewal_flight.h). A disconnect while the
// broker answers wins: the renewed sign-in is not stored again.
Result<std::optional<std::string>> github_access_token(const GitHubApi& api);

// The sign-in built from the broker's tokens at `now`: expiries are now plus each lifetime
// (saturating), absent when the broker named none.
credentials::StoredGitHubCredential credential_from_tokens(const oauth_broker::OAuthTokens& tokens, std::uint64_t now);

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

}  // namespace tw::github
