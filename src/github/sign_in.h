// Connecting and disconnecting the GitHub account: the sign-in flow's begin, poll and cancel
// on the GitHub state, GitHub's completion of a poll (the stored sign-in built from the
// broker's tokens, the account looked up with them), the account status and the disconnect.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "github/api.h"
#include "github/auth_state.h"
#include "oauth_broker/sign_in_flow.h"

namespace tw::github {

// What a poll does with the broker's tokens: look up the account (no lock held), then store
// the sign-in when the flow is still active and no disconnect came in between.
oauth_broker::CompleteSignIn complete_github_sign_in(const GitHubApi& api);

Result<Json> begin_github_sign_in(GitHubAuthState& state, const std::string& flow_id,
                                  const oauth_broker::FlowBroker& broker = {});
Result<Json> poll_github_sign_in(GitHubAuthState& state, const GitHubApi& api, const std::string& flow_id,
                                 const oauth_broker::FlowBroker& broker = {});
// Clears the flow when `flow_id` is the active one; null.
Result<Json> cancel_github_sign_in(GitHubAuthState& state, const std::string& flow_id);
// Clears any flow, then removes the stored sign-in; null.
Result<Json> disconnect_github(GitHubAuthState& state, const GitHubApi& api);
// The connected account, or null when no sign-in is stored (no request then).
Result<Json> github_auth_status(const GitHubApi& api);

}  // namespace tw::github
