#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "../support/memory_secret_store.h"
#include "broker_env_fixture.h"
#include "credentials/bitbucket_store.h"
#include "credentials/session_refresh.h"
#include "credentials/store_epoch.h"
#include "credentials/stored_sign_ins.h"

namespace tw::credentials {
namespace {

using testsupport::HttpReply;

using MemoryStore = testsupport::MemorySecretStore;

constexpr std::uint64_t kNow = 1'700'000'000;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

StoredBitbucketCredential bitbucket_oauth(std::optional<std::uint64_t> expires_at,
                                          std::optional<std::string> refresh = "bb-refresh") {
  return StoredBitbucketCredential{"oauth", std::nullopt, "bb-access", std::move(refresh), expires_at, {"repository"}};
}

StoredGitLabCredential gitlab(std::optional<std::uint64_t> expires_at,
                              std::optional<std::string> refresh = "gl-refresh") {
  return StoredGitLabCredential{"gl-access", std::move(refresh), expires_at, {"api", "read_user"}};
}

std::string tokens_body(const std::string& tokens) { return "{\"status\":\"complete\",\"tokens\":" + tokens + "}"; }

class SessionRefresh : public brokertest::FakeBrokerTest {
 protected:
  MemoryStore store_;
};

TEST_F(SessionRefresh, OnlyDueOAuthSignInsReachTheBroker) {
  server_.reply_with(HttpReply{200, tokens_body("{\"accessToken\":\"new\",\"expiresIn\":7200}"), {}});
  struct Case {
    StoredBitbucketCredential stored;
    bool renewed;
  };
  StoredBitbucketCredential api_token = bitbucket_oauth(kNow - 1000);
  api_token.auth_type = "apiToken";
  StoredBitbucketCredential capitalised = bitbucket_oauth(kNow);
  capitalised.auth_type = "OAuth";
  const Case cases[] = {
      {bitbucket_oauth(kNow + 61), false},
      {bitbucket_oauth(std::nullopt), false},
      {api_token, false},
      {capitalised, false},
      {bitbucket_oauth(kNow + 60), true},
      {bitbucket_oauth(0), true},
  };
  for (const Case& c : cases) {
    // A renewal reads the stored sign-in again first; one that is not stored is not renewed.
    if (c.renewed) {
      ASSERT_TRUE(save_bitbucket_credential(c.stored, store_));
    }
    const std::size_t before = server_.requests().size();
    auto fresh = refresh_bitbucket_session_if_needed(c.stored, store_, kNow);
    ASSERT_TRUE(fresh) << fresh.error();
    EXPECT_EQ(server_.requests().size() - before, c.renewed ? 1u : 0u);
    if (c.renewed) {
      EXPECT_EQ(fresh.value().token, "new");
      EXPECT_EQ(fresh.value().access_token_expires_at, kNow + 7200);
    } else {
      EXPECT_EQ(fresh.value(), c.stored);
    }
  }

  StoredGitLabCredential stored = gitlab(kNow + 61);
  ASSERT_TRUE(save_gitlab_credential(stored, store_));
  auto unchanged = ensure_gitlab_session(store_, kNow);
  ASSERT_TRUE(unchanged && unchanged.value());
  EXPECT_EQ(*unchanged.value(), stored);
  ASSERT_TRUE(save_gitlab_credential(gitlab(std::nullopt), store_));
  auto no_expiry = ensure_gitlab_session(store_, kNow);
  ASSERT_TRUE(no_expiry && no_expiry.value());
  EXPECT_EQ(*no_expiry.value(), gitlab(std::nullopt));
  const std::size_t before = server_.requests().size();
  ASSERT_TRUE(save_gitlab_credential(gitlab(kNow + 60), store_));
  auto renewed = ensure_gitlab_session(store_, kNow);
  ASSERT_TRUE(renewed && renewed.value()) << (renewed ? "" : renewed.error());
  EXPECT_EQ(renewed.value()->access_token, "new");
  EXPECT_EQ(server_.requests().size() - before, 1u);
  EXPECT_EQ(server_.requests().back().body, "{\"refreshToken\":\"gl-refresh\"}");
}

TEST_F(SessionRefresh, DueSignInsWithoutARefreshTokenAskTheUserToConnectAgain) {
  auto bitbucket = refresh_bitbucket_session_if_needed(bitbucket_oauth(kNow - 5, std::nullopt), store_, kNow);
  ASSERT_FALSE(bitbucket);
  EXPECT_EQ(bitbucket.error(), "La sesión de Bitbucket expiró. Conecta tu cuenta de nuevo.");
  ASSERT_TRUE(save_gitlab_credential(gitlab(kNow - 5, std::nullopt), store_));
  auto gitlab_session = ensure_gitlab_session(store_, kNow);
  ASSERT_FALSE(gitlab_session);
  EXPECT_EQ(gitlab_session.error(), "La sesión de GitLab expiró. Conecta tu cuenta de nuevo.");
  EXPECT_TRUE(server_.requests().empty());
  auto still = load_stored_gitlab_credential(store_);
  ASSERT_TRUE(still && still.value());
  EXPECT_EQ(*still.value(), gitlab(kNow - 5, std::nullopt));
}

TEST_F(SessionRefresh, NothingStoredIsNotConnected) {
  auto bitbucket = get_bitbucket_session(store_, kNow);
  ASSERT_TRUE(bitbucket);
  EXPECT_FALSE(bitbucket.value());
  auto gitlab_session = ensure_gitlab_session(store_, kNow);
  ASSERT_TRUE(gitlab_session);
  EXPECT_FALSE(gitlab_session.value());
}

TEST_F(SessionRefresh, BitbucketRenewalRules) {
  struct Case {
    std::string tokens;
    std::optional<std::uint64_t> expires_at;
    std::optional<std::string> refresh;
    std::vector<std::string> scopes;
  };
  const Case cases[] = {
      {"{\"accessToken\":\"n\",\"refreshToken\":\"r2\",\"expiresIn\":3600}", kNow + 3600, "r2", {"repository"}},
      // Without a lifetime the renewal gets a conservative one, so it is renewed again in time.
      {"{\"accessToken\":\"n\"}", kNow + kBitbucketAssumedLifetimeSeconds, "bb-refresh", {"repository"}},
      {"{\"accessToken\":\"n\",\"expiresIn\":18446744073709551000}", kMax, "bb-refresh", {"repository"}},
      {"{\"accessToken\":\"n\",\"scope\":\"repository,account,  pullrequest:write\"}",
       kNow + kBitbucketAssumedLifetimeSeconds,
       "bb-refresh",
       {"repository", "account", "pullrequest:write"}},
      {"{\"accessToken\":\"n\",\"scope\":\" , ,, \"}",
       kNow + kBitbucketAssumedLifetimeSeconds,
       "bb-refresh",
       {"repository"}},
  };
  for (const Case& c : cases) {
    server_.reply_with(HttpReply{200, tokens_body(c.tokens), {}});
    StoredBitbucketCredential stored = bitbucket_oauth(kNow);
    stored.email = "someone@example.com";
    ASSERT_TRUE(save_bitbucket_credential(stored, store_));
    auto fresh = get_bitbucket_session(store_, kNow);
    ASSERT_TRUE(fresh && fresh.value()) << c.tokens << (fresh ? "" : fresh.error());
    const StoredBitbucketCredential expected{"oauth", std::nullopt, "n", c.refresh, c.expires_at, c.scopes};
    EXPECT_EQ(*fresh.value(), expected) << c.tokens;
    auto reloaded = load_stored_bitbucket_credential(store_);
    ASSERT_TRUE(reloaded && reloaded.value());
    EXPECT_EQ(*reloaded.value(), expected) << c.tokens;
  }
}

TEST_F(SessionRefresh, GitLabRenewalRules) {
  struct Case {
    std::string tokens;
    std::uint64_t expires_at;
    std::optional<std::string> refresh;
    std::vector<std::string> scopes;
  };
  const Case cases[] = {
      {"{\"accessToken\":\"n\",\"expiresIn\":30}", kNow + 60, "gl-refresh", {"api", "read_user"}},
      {"{\"accessToken\":\"n\",\"expiresIn\":100000}", kNow + 86400, "gl-refresh", {"api", "read_user"}},
      {"{\"accessToken\":\"n\",\"expiresIn\":3600,\"refreshToken\":\"r2\"}", kNow + 3600, "r2", {"api", "read_user"}},
      {"{\"accessToken\":\"n\"}", kNow + 7200, "gl-refresh", {"api", "read_user"}},
      {"{\"accessToken\":\"n\",\"scope\":\"read_user api other\"}", kNow + 7200, "gl-refresh", {"read_user", "api"}},
      {"{\"accessToken\":\"n\",\"scope\":\"other\"}", kNow + 7200, "gl-refresh", {}},
      {"{\"accessToken\":\"n\",\"scope\":\"  \"}", kNow + 7200, "gl-refresh", {"api", "read_user"}},
  };
  for (const Case& c : cases) {
    server_.reply_with(HttpReply{200, tokens_body(c.tokens), {}});
    ASSERT_TRUE(save_gitlab_credential(gitlab(kNow - 100), store_));
    auto fresh = ensure_gitlab_session(store_, kNow);
    ASSERT_TRUE(fresh && fresh.value()) << c.tokens << (fresh ? "" : fresh.error());
    const StoredGitLabCredential expected{"n", c.refresh, c.expires_at, c.scopes};
    EXPECT_EQ(*fresh.value(), expected) << c.tokens;
    auto reloaded = load_stored_gitlab_credential(store_);
    ASSERT_TRUE(reloaded && reloaded.value());
    EXPECT_EQ(*reloaded.value(), expected) << c.tokens;
  }
}

TEST_F(SessionRefresh, FailuresKeepTheStoredSignInAndNeverFallBackToIt) {
  server_.reply_with(HttpReply{401, "{\"error\":\"Token revocado\"}", {}});
  ASSERT_TRUE(save_gitlab_credential(gitlab(kNow), store_));
  auto refused = ensure_gitlab_session(store_, kNow);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Token revocado");
  auto kept = load_stored_gitlab_credential(store_);
  ASSERT_TRUE(kept && kept.value());
  EXPECT_EQ(*kept.value(), gitlab(kNow));

  server_.reply_with(HttpReply{200, tokens_body("{\"accessToken\":\"n\"}"), {}});
  ASSERT_TRUE(save_bitbucket_credential(bitbucket_oauth(kNow), store_));
  store_.fail_write = true;
  auto unsaved = ensure_gitlab_session(store_, kNow);
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error().find("\"n\""), std::string::npos);
  auto bitbucket = refresh_bitbucket_session_if_needed(bitbucket_oauth(kNow), store_, kNow);
  ASSERT_FALSE(bitbucket);
  for (const std::string& message : {unsaved.error(), bitbucket.error()}) {
    EXPECT_EQ(message.find("bb-refresh"), std::string::npos);
    EXPECT_EQ(message.find("gl-refresh"), std::string::npos);
  }
}

TEST_F(SessionRefresh, ADisconnectDuringTheRenewalIsNotUndone) {
  ASSERT_TRUE(save_gitlab_credential(gitlab(kNow), store_));
  // The broker answers only after the user disconnected the account.
  server_.set_handler([this](const testsupport::HttpRequest&) {
    EXPECT_TRUE(delete_stored_gitlab_credential(store_));
    return HttpReply{200, tokens_body("{\"accessToken\":\"n\"}"), {}};
  });
  auto renewed = ensure_gitlab_session(store_, kNow);
  ASSERT_FALSE(renewed);
  EXPECT_EQ(renewed.error(), kDisconnectedMeanwhile);
  auto after = load_stored_gitlab_credential(store_);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after.value());

  server_.set_handler([this](const testsupport::HttpRequest&) {
    EXPECT_TRUE(delete_stored_bitbucket_credential(store_));
    return HttpReply{200, tokens_body("{\"accessToken\":\"n\"}"), {}};
  });
  ASSERT_TRUE(save_bitbucket_credential(bitbucket_oauth(kNow), store_));
  auto bitbucket = get_bitbucket_session(store_, kNow);
  ASSERT_FALSE(bitbucket);
  EXPECT_EQ(bitbucket.error(), kDisconnectedMeanwhile);
  auto bitbucket_after = load_stored_bitbucket_credential(store_);
  ASSERT_TRUE(bitbucket_after);
  EXPECT_FALSE(bitbucket_after.value());
}

TEST(SplitScopes, SplitsAtAsciiSeparatorsAndCommasOnly) {
  struct Case {
    std::optional<std::string> text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {std::nullopt, {}},
      {"", {}},
      {"a,,b a", {"a", "b", "a"}},
      {"repository,account,  pullrequest:write", {"repository", "account", "pullrequest:write"}},
      {"x\ty\nz\fw\rv", {"x", "y", "z", "w", "v"}},
      {"a\vb c\xc2\xa0"
       "d",
       {"a\vb",
        "c\xc2\xa0"
        "d"}},
      {"Repo REPO", {"Repo", "REPO"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_scopes(c.text), c.words) << c.text.value_or("(none)");
}

}  // namespace
}  // namespace tw::credentials
