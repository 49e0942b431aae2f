// The broker's messages and the strict reading of them: unknown keys ignored, a key given
// twice or anything but white space after the object makes a body unreadable, null counts as
// an absent optional field, and numbers are non-negative 64-bit integers only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tw::oauth_broker {

struct StartResponse {
  std::string flow_id;
  std::string poll_secret;
  std::string authorization_url;
  std::uint64_t expires_in_seconds = 0;
  std::uint64_t interval_seconds = 0;
};

struct OAuthTokens {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> expires_in;
  std::optional<std::uint64_t> refresh_token_expires_in;
  std::optional<std::string> scope;
  bool operator==(const OAuthTokens&) const = default;
};

struct PollResponse {
  std::string status;
  std::optional<OAuthTokens> tokens;
  std::optional<std::string> error;
};

// Error texts the broker sends are used only up to this length.
inline constexpr std::size_t kMaxBrokerErrorBytes = 300;

// The body as one JSON object, or none when it breaks the rules above (duplicate keys
// anywhere included).
std::optional<Json> read_broker_object(std::string_view body);

std::optional<StartResponse> read_start_response(std::string_view body);
std::optional<PollResponse> read_poll_response(std::string_view body);

// The broker's `error` of a failed answer when it is usable (not blank, at most 300 bytes),
// else the fallback.
std::string read_broker_error_message(std::string_view body, bool body_complete, std::string_view fallback);

// Access token, and refresh token when present: 1 to 4,096 bytes without a control character.
bool is_valid_token_pair(const OAuthTokens& tokens);

// The compact request bodies.
std::string poll_request_body(std::string_view flow_id, std::string_view poll_secret);
std::string refresh_request_body(std::string_view refresh_token);

}  // namespace tw::oauth_broker
