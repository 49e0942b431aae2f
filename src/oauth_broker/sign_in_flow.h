// The provider sign-in flow shared by GitHub, GitLab and Bitbucket: begin (ask the broker
// for a flow and remember it as the active one), poll (ask the broker for the tokens, let the
// provider complete and store the sign-in) and clearing. Only a flow that is still the
// active one when its answer arrives may store a sign-in; every late answer reads as
// cancelled. No lock is held across a broker or provider request, nor while the sign-in is
// stored (the keyring may wait on its unlock prompt).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/guarded.h"
#include "core/json.h"
#include "core/result.h"
#include "credentials/session_refresh.h"
#include "oauth_broker/broker_client.h"
#include "oauth_broker/flow_state.h"

namespace tw::oauth_broker {

// What a provider makes of the broker's tokens: the account record answered to the
// interface and the step that stores the new sign-in (run once the flow is still the active
// one, with no lock of the flow held: it saves through the provider's epoch, so a disconnect
// that came meanwhile keeps it out).
struct CompletedSignIn {
  Json user;
  std::optional<bool> can_create_projects;  // GitLab only: answered after `user`
  std::function<Status()> store;
};
using CompleteSignIn = std::function<Result<CompletedSignIn>(const OAuthTokens& tokens)>;

// The broker calls and the clock, replaceable in tests.
struct FlowBroker {
  std::function<Result<OAuthFlowStart>(OAuthProvider)> start = start_oauth_flow;
  std::function<Result<OAuthPollOutcome>(OAuthProvider, std::string_view, std::string_view)> poll = poll_oauth_flow;
  std::function<std::uint64_t()> now = credentials::unix_now;
};

// {verificationUri, expiresInSeconds, intervalSeconds}, or a sentence.
Result<Json> begin_sign_in(Guarded<OAuthFlowState>& state, OAuthProvider provider, std::string_view flow_id,
                           const FlowBroker& broker = {});

// {status: "pending", intervalSeconds} or {status: "authenticated", user[, canCreateProjects]}.
Result<Json> poll_sign_in(Guarded<OAuthFlowState>& state, OAuthProvider provider, std::string_view flow_id,
                          const CompleteSignIn& complete, const FlowBroker& broker = {});

// Drops the active flow when it is `flow_id` (any active flow when none is given).
Status clear_sign_in_flow(Guarded<OAuthFlowState>& state, OAuthProvider provider,
                          const std::optional<std::string>& flow_id);

}  // namespace tw::oauth_broker
