#include "bitbucket/sign_in.h"

#include <gtest/gtest.h>

#include "bitbucket/auth_state.h"
#include "credentials/bitbucket_store.h"
#include "credentials/store.h"
#include "fake_bitbucket.h"

namespace tw::bitbucket {
namespace {

using bbtest::FakeApi;
using oauth_broker::OAuthProvider;
using oauth_broker::OAuthTokens;

const char* const kUser = R"({"uuid":"{u-1}","account_id":"acc-1","nickname":"ana","display_name":"Ana B",)"
                          R"("links":{"avatar":{"href":"https://bitbucket.org/account/ana/avatar/"}}})";

OAuthTokens tokens(std::optional<std::string> scope = "repository repository:write,account") {
  return OAuthTokens{"new-access", "new-refresh", 7200, 99, std::move(scope)};
}

// A broker that starts flow "b-1" and answers the poll with `outcome`.
oauth_broker::FlowBroker broker(std::optional<OAuthTokens> outcome) {
  oauth_broker::FlowBroker fake;
  fake.start = [](OAuthProvider) {
    return Result<oauth_broker::OAuthFlowStart>(
        oauth_broker::OAuthFlowStart{"b-1", "secret", "https://x/auth", 600, 5});
  };
  fake.poll = [outcome](OAuthProvider, std::string_view, std::string_view) {
    oauth_broker::OAuthPollOutcome answer;
    answer.tokens = outcome;
    return Result<oauth_broker::OAuthPollOutcome>(answer);
  };
  fake.now = [] { return std::uint64_t{1000}; };
  return fake;
}

TEST(BitbucketSignIn, TheSessionKeepsTokensExpiryAndSplitScopes) {
  auto session = oauth_session(tokens(), 1000);
  EXPECT_EQ(session.auth_type, "oauth");
  EXPECT_FALSE(session.email);
  EXPECT_EQ(session.token, "new-access");
  EXPECT_EQ(session.refresh_token, "new-refresh");
  EXPECT_EQ(session.access_token_expires_at, 8200u);
  EXPECT_EQ(session.scopes, (std::vector<std::string>{"repository", "repository:write", "account"}));
  auto bare = oauth_session(OAuthTokens{"a", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, 1000);
  EXPECT_FALSE(bare.access_token_expires_at);
  EXPECT_TRUE(bare.scopes.empty());
  auto huge = oauth_session(OAuthTokens{"a", std::nullopt, UINT64_MAX, std::nullopt, std::nullopt}, 1000);
  EXPECT_EQ(huge.access_token_expires_at, UINT64_MAX);
}

TEST(BitbucketSignIn, ACompletedPollLooksTheAccountUpWithTheNewTokenAndStoresTheSession) {
  FakeApi api;
  api.on_json("GET user", kUser);
  BitbucketAuthState state;
  const auto fake = broker(tokens());
  ASSERT_TRUE(oauth_broker::begin_sign_in(state, OAuthProvider::Bitbucket, "flow-a", fake));
  auto complete = [&](const OAuthTokens& t) { return complete_bitbucket_sign_in(api.service(), t); };
  auto answer = oauth_broker::poll_sign_in(state, OAuthProvider::Bitbucket, "flow-a", complete, fake);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value().dump(),
            R"({"status":"authenticated","user":{"uuid":"{u-1}","accountId":"acc-1","username":"ana",)"
            R"("displayName":"Ana B","avatarUrl":"https://bitbucket.org/account/ana/avatar/"}})");
  EXPECT_EQ(api.requests().at(0).headers["authorization"], "Bearer new-access");
  auto stored = credentials::load_stored_bitbucket_credential(api.store());
  ASSERT_TRUE(stored && stored.value());
  EXPECT_EQ(stored.value()->token, "new-access");
  EXPECT_EQ(stored.value()->auth_type, "oauth");
}

TEST(BitbucketSignIn, AFailedLookupStoresNothingAndKeepsTheFlowPending) {
  FakeApi api;
  api.on_json("GET user", R"({"error":{"message":"bad token"}})", 401);
  BitbucketAuthState state;
  const auto fake = broker(tokens());
  ASSERT_TRUE(oauth_broker::begin_sign_in(state, OAuthProvider::Bitbucket, "flow-a", fake));
  auto complete = [&](const OAuthTokens& t) { return complete_bitbucket_sign_in(api.service(), t); };
  auto answer = oauth_broker::poll_sign_in(state, OAuthProvider::Bitbucket, "flow-a", complete, fake);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(),
            "La sesión de Bitbucket no es válida o expiró. Conecta tu cuenta de nuevo. (401) bad token");
  EXPECT_EQ(api.store().size(), 0u);
  EXPECT_TRUE((*state.lock())->pending);
}

TEST(BitbucketSignIn, ADisconnectDuringTheLookupKeepsTheSignInOut) {
  FakeApi api;
  BitbucketAuthState state;
  api.on_json("GET user", kUser);
  auto completed = complete_bitbucket_sign_in(api.service(), tokens());
  ASSERT_TRUE(completed);
  ASSERT_TRUE(disconnect_bitbucket(state, api.service()));
  auto stored = completed.value().store();
  ASSERT_FALSE(stored);
  EXPECT_EQ(api.store().size(), 0u);
}

TEST(BitbucketSignIn, StatusReportsEachOutcome) {
  FakeApi api;
  auto status = bitbucket_auth_status(api.service());
  EXPECT_EQ(status["credentialStored"], false);
  EXPECT_TRUE(status["authMethod"].is_null());
  EXPECT_TRUE(status["account"].is_null());
  EXPECT_TRUE(status["error"].is_null());
  EXPECT_TRUE(status["configured"].is_boolean());

  api.sign_in(bbtest::api_token_sign_in());
  api.on_json("GET user", R"({"error":{"message":"token revoked"}})", 401);
  status = bitbucket_auth_status(api.service());
  EXPECT_EQ(status["credentialStored"], true);
  EXPECT_EQ(status["authMethod"], "apiToken");
  EXPECT_TRUE(status["account"].is_null());
  EXPECT_EQ(status["error"],
            "La sesión de Bitbucket no es válida o expiró. Conecta tu cuenta de nuevo. (401) token revoked");

  api.sign_in(bbtest::oauth_sign_in());
  api.on_json("GET user", kUser);
  status = bitbucket_auth_status(api.service());
  EXPECT_EQ(status["authMethod"], "oauth");
  EXPECT_EQ(status["account"]["uuid"], "{u-1}");
  EXPECT_TRUE(status["error"].is_null());

  bbtest::MemoryStore& store = api.store();
  auto entry = store.open(credentials::kBitbucketService, credentials::kBitbucketWebHost);
  ASSERT_EQ(store.write(*entry, "{not json"), platform::SecretOutcome::Ok);
  status = bitbucket_auth_status(api.service());
  EXPECT_EQ(status["credentialStored"], false);
  EXPECT_TRUE(status["error"].is_string());
}

TEST(BitbucketSignIn, DisconnectClearsTheFlowAndEveryEntry) {
  FakeApi api;
  BitbucketAuthState state;
  EXPECT_TRUE(disconnect_bitbucket(state, api.service())) << "nothing stored";
  api.sign_in(bbtest::oauth_sign_in());
  ASSERT_GT(api.store().size(), 1u);
  ASSERT_TRUE(oauth_broker::begin_sign_in(state, OAuthProvider::Bitbucket, "flow-a", broker(std::nullopt)));
  ASSERT_TRUE(disconnect_bitbucket(state, api.service()));
  EXPECT_EQ(api.store().size(), 0u);
  EXPECT_FALSE((*state.lock())->flow_id);
  EXPECT_FALSE((*state.lock())->pending);
}

}  // namespace
}  // namespace tw::bitbucket
