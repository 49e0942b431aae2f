// Session renewal when several calls need the sign-in at once, against a broker on 127.0.0.1
// that accepts each refresh token once (as GitHub and GitLab do): calls that find the session
// expired together renew it once and all use that renewal, and a call that read the expired
// session just before another call renewed it uses the stored renewal instead of sending
// the spent refresh token.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/staged_secret_store.h"
#include "broker_env_fixture.h"
#include "credentials/bitbucket_store.h"
#include "credentials/session_refresh.h"
#include "credentials/stored_sign_ins.h"
#include "github/access_token.h"

namespace tw::credentials {
namespace {

using testsupport::StagedSecretStore;

constexpr std::uint64_t kLongAgo = 1000;

struct Provider {
  const char* name;
  std::string account_part;  // the entry read last when the sign-in is loaded
  std::function<Status(const platform::SecretStore&)> store_expired;
  // The access token a call works with (renewed first when due).
  std::function<Result<std::string>(const platform::SecretStore&)> access_token;
};

template <class Session, class Token>
Result<std::string> token_of(const Result<std::optional<Session>>& session, Token Session::*token) {
  if (!session) return session.err();
  if (!session.value()) return Err("not connected");
  return (*session.value()).*token;
}

std::vector<Provider> providers() {
  return {
      {"GitHub", "github.com",
       [](const platform::SecretStore& store) {
         return save_github_credential({"expired", "refresh-0", kLongAgo, std::nullopt}, store);
       },
       [](const platform::SecretStore& store) -> Result<std::string> {
         github::GitHubApi api;
         api.store = &store;
         auto token = github::github_access_token(api);
         if (!token) return token.err();
         if (!token.value()) return Err("not connected");
         return *token.value();
       }},
      {"GitLab", "gitlab.com",
       [](const platform::SecretStore& store) {
         return save_gitlab_credential({"expired", "refresh-0", kLongAgo, {"api"}}, store);
       },
       [](const platform::SecretStore& store) {
         return token_of(ensure_gitlab_session(store), &StoredGitLabCredential::access_token);
       }},
      {"Bitbucket", ":refresh:",
       [](const platform::SecretStore& store) {
         return save_bitbucket_credential({"oauth", std::nullopt, "expired", "refresh-0", kLongAgo, {"repository"}},
                                          store);
       },
       [](const platform::SecretStore& store) {
         return token_of(get_bitbucket_session(store), &StoredBitbucketCredential::token);
       }},
  };
}

// Each provider's case gets a broker of its own, so its first renewal is "renewed-1".
class SessionRenewal : public ::testing::Test {
 protected:
  std::unique_ptr<testsupport::LoopbackHttpServer> fresh_broker() {
    auto broker = std::make_unique<testsupport::LoopbackHttpServer>(brokertest::refresh_once_broker());
    variable_.set(broker->origin());
    return broker;
  }
  brokertest::BrokerUrlVariable variable_;
};

TEST_F(SessionRenewal, CallsThatFindTheSessionExpiredTogetherRenewItOnce) {
  constexpr int kCalls = 4;  // the pull-request dialog's requests
  for (const Provider& provider : providers()) {
    auto broker = fresh_broker();
    StagedSecretStore store;
    ASSERT_TRUE(provider.store_expired(store)) << provider.name;
    store.gather_first_reads(kCalls);
    std::vector<std::optional<Result<std::string>>> tokens(kCalls);
    std::vector<std::thread> calls;
    for (int i = 0; i < kCalls; ++i) calls.emplace_back([&, i] { tokens[i].emplace(provider.access_token(store)); });
    for (std::thread& call : calls) call.join();

    for (const auto& token : tokens) {
      ASSERT_TRUE(*token) << provider.name << ": " << token->error();
      EXPECT_EQ(token->value(), "renewed-1") << provider.name;
    }
    EXPECT_EQ(brokertest::refresh_requests(*broker), 1u) << provider.name;
    auto again = provider.access_token(store);
    ASSERT_TRUE(again) << provider.name << ": " << again.error();
    EXPECT_EQ(again.value(), "renewed-1") << provider.name << ": the renewal was stored";
  }
}

TEST_F(SessionRenewal, ACallThatReadTheSessionJustBeforeAnotherRenewedItUsesThatRenewal) {
  for (const Provider& provider : providers()) {
    auto broker = fresh_broker();
    StagedSecretStore store;
    ASSERT_TRUE(provider.store_expired(store)) << provider.name;
    std::optional<Result<std::string>> other;
    store.after_read(provider.account_part, 1, [&] { other.emplace(provider.access_token(store)); });
    auto late = provider.access_token(store);

    ASSERT_TRUE(other && *other) << provider.name << ": " << (other ? other->error() : "the other call did not run");
    EXPECT_EQ(other->value(), "renewed-1") << provider.name;
    ASSERT_TRUE(late) << provider.name << ": " << late.error();
    EXPECT_EQ(late.value(), "renewed-1") << provider.name;
    EXPECT_EQ(brokertest::refresh_requests(*broker), 1u) << provider.name << " sent the spent refresh token";
  }
}

TEST(BitbucketLoad, ALoadWhoseChunksASaveReplacedMeanwhileReadsTheNewOnes) {
  const StoredBitbucketCredential before{"oauth", std::nullopt, "old", "refresh-0", kLongAgo, {"repository"}};
  const StoredBitbucketCredential after{"oauth", std::nullopt, "new", "refresh-1", 4'000'000'000, {"repository"}};
  StagedSecretStore store;
  ASSERT_TRUE(save_bitbucket_credential(before, store));
  // Another call saves right after this load read the metadata: the chunks it names are gone.
  store.after_read("bitbucket.org", 1, [&] { EXPECT_TRUE(save_bitbucket_credential(after, store)); });
  auto loaded = load_stored_bitbucket_credential(store);
  ASSERT_TRUE(loaded && loaded.value()) << (loaded ? "not stored" : loaded.error());
  EXPECT_EQ(*loaded.value(), after);

  // Disconnected meanwhile: no sign-in, not a damaged one.
  store.after_read("bitbucket.org", 1, [&] { EXPECT_TRUE(delete_stored_bitbucket_credential(store)); });
  auto gone = load_stored_bitbucket_credential(store);
  ASSERT_TRUE(gone) << gone.error();
  EXPECT_FALSE(gone.value());
}

}  // namespace
}  // namespace tw::credentials
