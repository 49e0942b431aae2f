// The Bitbucket sign-in flow in progress, shared by the bitbucket_auth_* commands.
#pragma once

#include "core/guarded.h"
#include "oauth_broker/flow_state.h"

namespace tw {
struct BitbucketAuthState : Guarded<OAuthFlowState> {};
}  // namespace tw
