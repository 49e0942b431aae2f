// The GitLab sign-in flow in progress, shared by the gitlab_auth_* commands.
#pragma once

#include "core/guarded.h"
#include "oauth_broker/flow_state.h"

namespace tw {
struct GitLabAuthState : Guarded<OAuthFlowState> {};
}  // namespace tw
