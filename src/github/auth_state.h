// The GitHub sign-in flow in progress, shared by the github_auth_* commands.
#pragma once

#include "core/guarded.h"
#include "oauth_broker/flow_state.h"

namespace tw {
struct GitHubAuthState : Guarded<OAuthFlowState> {};
}  // namespace tw
