// The sign-in flow a provider is running: which flow the interface started last and the
// broker flow it is waiting on. Kept in memory only; a restart forgets it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tw {

// The broker's start answer for the active flow, with the moment it lapses.
struct PendingOAuthFlow {
  std::string broker_flow_id;
  std::string poll_secret;
  std::string authorization_url;
  std::uint64_t expires_in_seconds = 0;
  std::uint64_t interval_seconds = 0;
  std::uint64_t expires_at = 0;  // Unix seconds, saturating
};

// `pending` is only ever set together with `flow_id` and belongs to the begin that set it.
struct OAuthFlowState {
  std::optional<std::string> flow_id;
  std::optional<PendingOAuthFlow> pending;
};

}  // namespace tw
