// The sign-in flow a provider is running: which flow the interface started last and the
// broker session it is waiting on.
#pragma once

#include <optional>
#include <string>

namespace tw {

struct PendingFlow {
  std::string flow_id;
  std::string session_id;
};

struct OAuthFlowState {
  std::optional<std::string> active_flow_id;
  std::optional<PendingFlow> pending;
};

}  // namespace tw
