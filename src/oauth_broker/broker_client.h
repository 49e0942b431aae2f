// The client of the sign-in broker: start a provider's sign-in flow, poll it, and trade a
// refresh token for a new token set. Stateless: every call resolves the base address, builds
// its own connection and sends exactly one request; nothing is cached, retried or logged.
// The calls block; callers run them off the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "oauth_broker/broker_messages.h"
#include "oauth_broker/broker_url.h"

namespace tw::oauth_broker {

struct OAuthFlowStart {
  std::string flow_id;
  std::string poll_secret;
  std::string authorization_url;  // as the URL parser writes it back
  std::uint64_t expires_in_seconds = 0;
  std::uint64_t interval_seconds = 0;
};

// The seconds to wait before the next poll of a pending flow.
inline constexpr std::uint64_t kPendingPollIntervalSeconds = 2;

// Pending when no tokens are set; authenticated with tokens that passed is_valid_token_pair.
struct OAuthPollOutcome {
  std::optional<OAuthTokens> tokens;
  std::uint64_t interval_seconds = kPendingPollIntervalSeconds;
  bool pending() const { return !tokens.has_value(); }
};

Result<OAuthFlowStart> start_oauth_flow(OAuthProvider provider);
Result<OAuthPollOutcome> poll_oauth_flow(OAuthProvider provider, std::string_view flow_id,
                                         std::string_view poll_secret);
// The result always holds a refresh token (the one sent when the broker returned none).
Result<OAuthTokens> refresh_oauth_tokens(OAuthProvider provider, std::string_view refresh_token);

// True when the base address passes its checks; reads the environment only.
bool oauth_broker_configured();

}  // namespace tw::oauth_broker
