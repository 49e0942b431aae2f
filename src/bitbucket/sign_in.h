// Connecting, reporting and removing the Bitbucket sign-in: what the OAuth flow stores when
// the broker hands over tokens, the status record, and the disconnect.
#pragma once

#include <cstdint>

#include "bitbucket/api.h"
#include "core/guarded.h"
#include "core/json.h"
#include "core/result.h"
#include "oauth_broker/broker_messages.h"
#include "oauth_broker/flow_state.h"
#include "oauth_broker/sign_in_flow.h"

namespace tw::bitbucket {

// The OAuth sign-in made from the broker's tokens at `now` (Unix seconds).
StoredBitbucketCredential oauth_session(const oauth_broker::OAuthTokens& tokens, std::uint64_t now);

// The account of the new sign-in, and the step that stores it unless the account was
// disconnected meanwhile.
Result<oauth_broker::CompletedSignIn> complete_bitbucket_sign_in(const Service& service,
                                                                 const oauth_broker::OAuthTokens& tokens);

// {configured, credentialStored, authMethod, account, error}; never fails.
Json bitbucket_auth_status(const Service& service);

// Ends any flow under way, then removes every stored Bitbucket entry.
Status disconnect_bitbucket(Guarded<OAuthFlowState>& state, const Service& service);

}  // namespace tw::bitbucket
