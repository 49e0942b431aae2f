// The GitHub access token and its renewal through a fake broker on 127.0.0.1: when a token is
// renewed, what the renewed sign-in holds, the fall-back re-read after a failed renewal, and
// a disconnect during the renewal.
#include "github/access_token.h"

#include <gtest/gtest.h>

#include <limits>

#include "credentials/store_epoch.h"
#include "github_fixture.h"

namespace tw::githubtest {
namespace {

using credentials::StoredGitHubCredential;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
const std::string kRefreshPath = "/v1/oauth/github/refresh";

class GitHubAccessToken : public GitHubApiTest {
 protected:
  // The broker's renewal answer with these tokens.
  void renewal_answers(const std::string& tokens) {
    broker_.reply_with(HttpReply{200, R"({"status":"complete","tokens":)" + tokens + "}", {}});
  }
  Result<std::optional<std::string>> token() { return github::github_access_token(api()); }
};

TEST_F(GitHubAccessToken, NothingStoredIsNoTokenAndNoRequest) {
  auto got = token();
  ASSERT_TRUE(got);
  EXPECT_FALSE(got.value());
  EXPECT_TRUE(broker_.requests().empty());
}

TEST_F(GitHubAccessToken, ATokenIsRenewedOnlyWithinTheLastMinute) {
  renewal_answers(R"({"accessToken":"new","refreshToken":"r2","expiresIn":28800})");
  struct Case {
    std::optional<std::uint64_t> expires_at;
    bool renewed;
  };
  const Case cases[] = {{std::nullopt, false}, {kNow + 61, false}, {kNow + 60, true}, {kNow, true}, {1, true}};
  for (const Case& c : cases) {
    sign_in("old", c.expires_at, "r1");
    const std::size_t before = broker_.requests().size();
    auto got = token();
    ASSERT_TRUE(got) << got.error();
    ASSERT_TRUE(got.value());
    EXPECT_EQ(*got.value(), c.renewed ? "new" : "old") << c.expires_at.value_or(0);
    EXPECT_EQ(broker_.requests().size() - before, c.renewed ? 1u : 0u);
  }
  ASSERT_FALSE(broker_.requests().empty());
  EXPECT_EQ(broker_.requests().back().target, kRefreshPath);
  EXPECT_EQ(broker_.requests().back().body, R"({"refreshToken":"r1"})");
}

TEST_F(GitHubAccessToken, TheRenewedSignInKeepsWhatTheBrokerLeftOutAndSaturates) {
  struct Case {
    std::string answer;
    StoredGitHubCredential expected;
  };
  const Case cases[] = {
      {R"({"accessToken":"a","refreshToken":"r2","expiresIn":100,"refreshTokenExpiresIn":200,"scope":"repo"})",
       {"a", "r2", kNow + 100, kNow + 200}},
      // No new refresh token and no refresh expiry: the stored ones stay.
      {R"({"accessToken":"a","expiresIn":100})", {"a", "r1", kNow + 100, kNow + 5000}},
      // No lifetime: a conservative one, so the sign-in is renewed again in time.
      {R"({"accessToken":"a"})", {"a", "r1", kNow + github::kAssumedTokenLifetimeSeconds, kNow + 5000}},
  };
  for (const Case& c : cases) {
    sign_in("old", kNow + 10, "r1", kNow + 5000);
    renewal_answers(c.answer);
    auto got = token();
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got.value(), "a");
    EXPECT_EQ(stored(), c.expected) << c.answer;
  }
  // Sums stop at the largest value instead of wrapping.
  now_ = kMax - 50;
  sign_in("old", kMax - 40, "r1", kMax - 1);
  renewal_answers(R"({"accessToken":"a","expiresIn":100,"refreshTokenExpiresIn":9223372036854775807})");
  ASSERT_TRUE(token());
  EXPECT_EQ(stored(), (StoredGitHubCredential{"a", "r1", kMax, kMax}));
}

TEST_F(GitHubAccessToken, ARenewalThatCannotHappenFallsBackToAStillValidToken) {
  renewal_answers(R"({"accessToken":"new"})");
  const std::string expired = std::string(github::kSessionExpired);
  struct Case {
    std::optional<std::string> refresh;
    std::optional<std::uint64_t> refresh_expires_at;
    std::uint64_t expires_at;
    std::optional<std::string> token;  // else the expired sentence
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, kNow + 30, "old"},  // still valid without the margin
      {std::nullopt, std::nullopt, kNow, std::nullopt},
      {"r1", kNow, kNow, std::nullopt},  // a refresh token expiring now counts as expired
      {"r1", kNow - 1, kNow + 1, "old"},
  };
  for (const Case& c : cases) {
    sign_in("old", c.expires_at, c.refresh, c.refresh_expires_at);
    auto got = token();
    if (c.token) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got.value(), *c.token);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), expired);
    }
  }
  EXPECT_TRUE(broker_.requests().empty());
}

TEST_F(GitHubAccessToken, AFailedRenewalUsesATokenValidNowElseTheBrokersMessage) {
  broker_.reply_with(HttpReply{401, R"({"error":"Sesión revocada"})", {}});
  sign_in("old", kNow + 30, "r1");
  auto still = token();
  ASSERT_TRUE(still) << still.error();
  EXPECT_EQ(*still.value(), "old");

  sign_in("old", kNow, "r1");
  auto failed = token();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Sesión revocada");
  EXPECT_EQ(stored()->access_token, "old");  // nothing changed

  // Another call stored a fresh token while this one's renewal failed: that token is used.
  broker_.set_handler([this](const HttpRequest&) {
    EXPECT_TRUE(credentials::save_github_credential({"other", "r9", kNow + 3600, std::nullopt}, store_));
    return HttpReply{500, "{}", {}};
  });
  auto other = token();
  ASSERT_TRUE(other) << other.error();
  EXPECT_EQ(*other.value(), "other");
}

TEST_F(GitHubAccessToken, StoreFailuresAreAnsweredWithTheStoresSentence) {
  sign_in("old", kNow, "r1");
  renewal_answers(R"({"accessToken":"new","expiresIn":100})");
  store_.fail_write = true;
  auto unsaved = token();
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error(), "GitHub autorizó la cuenta, pero el sistema no pudo guardar la sesión de forma segura.");
  store_.fail_write = false;
  EXPECT_EQ(stored()->access_token, "old");

  store_.fail_read = true;
  auto unread = token();
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error(), "No se pudo leer la credencial de GitHub del almacén seguro.");
}

TEST_F(GitHubAccessToken, ADisconnectDuringTheRenewalKeepsTheRenewedSignInOut) {
  sign_in("old", kNow, "r1");
  broker_.set_handler([this](const HttpRequest&) {
    EXPECT_TRUE(credentials::delete_stored_github_credential(store_));
    return HttpReply{200, R"({"status":"complete","tokens":{"accessToken":"new","expiresIn":100}})", {}};
  });
  auto got = token();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), credentials::kDisconnectedMeanwhile);
  EXPECT_FALSE(store_.github_text());
}

}  // namespace
}  // namespace tw::githubtest
