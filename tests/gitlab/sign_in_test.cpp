// GitLab's side of the sign-in: scopes, token lifetime, the completion and storing of a
// sign-in (through the shared flow with a scripted broker), the status and the disconnect.
#include "gitlab/sign_in.h"

#include <gtest/gtest.h>

#include "../support/staged_secret_store.h"
#include "credentials/store_epoch.h"
#include "credentials/stored_sign_ins.h"
#include "fake_gitlab.h"

namespace tw::gitlab {
namespace {

using credentials::StoredGitLabCredential;
using oauth_broker::OAuthTokens;
using testing::answer;
using testing::FakeGitLab;
using testsupport::HttpReply;

constexpr std::uint64_t kNow = 1'700'000'000;
constexpr const char* kAna = R"({"id":3,"username":"ana","name":"Ana","avatar_url":"https://evil.example/a.png",)"
                             R"("commit_email":"ana@example.com"})";

OAuthTokens tokens(std::optional<std::uint64_t> expires_in, std::optional<std::string> scope) {
  return OAuthTokens{"new-access", "new-refresh", expires_in, 999, std::move(scope)};
}

class GitLabSignIn : public FakeGitLab {
 protected:
  oauth_broker::CompleteSignIn complete() const {
    return gitlab_complete_sign_in(services(), [] { return kNow; });
  }
  std::optional<StoredGitLabCredential> stored() const {
    auto loaded = credentials::load_stored_gitlab_credential(store_);
    return loaded ? loaded.value() : std::nullopt;
  }
};

TEST(GitLabScopes, KnownWordsOnceInOrderSplitAtUnicodeWhiteSpace) {
  using V = std::vector<std::string>;
  const std::pair<std::optional<std::string>, V> cases[] = {
      {"read_api api api", V{"read_api", "api"}},
      {"API read_user", V{"read_user"}},
      {"api,read_user", V{}},
      {std::nullopt, V{}},
      {" \t\napi\r\n ", V{"api"}},
      {"read_user\xC2\xA0write_repository\xE3\x80\x80read_repository",
       V{"read_user", "write_repository", "read_repository"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(credentials::parse_gitlab_scopes(text), expected);
  EXPECT_TRUE(gitlab_can_create_projects({"read_user", "api"}));
  EXPECT_FALSE(gitlab_can_create_projects({"read_api", "write_repository"}));
}

TEST_F(GitLabSignIn, TheCompletionStoresTheBoundedLifetimeAndTheKeptScopes) {
  route({{"/api/v4/user", answer(200, kAna)}});
  const std::tuple<std::optional<std::uint64_t>, std::uint64_t, std::string, bool> cases[] = {
      {30, kNow + 60, "read_user read_api read_repository", false},
      {7200, kNow + 7200, "read_user api read_repository", true},
      {100000, kNow + 86400, "api", true},
      {std::nullopt, kNow + 7200, "", false},
  };
  for (const auto& [expires_in, expires_at, scope, can_create] : cases) {
    auto done = complete()(tokens(expires_in, scope.empty() ? std::nullopt : std::optional<std::string>(scope)));
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(done.value().can_create_projects, can_create);
    EXPECT_EQ(done.value().user.dump(),
              R"({"id":3,"username":"ana","name":"Ana","avatarUrl":null,"commitEmail":"ana@example.com"})");
    ASSERT_TRUE(done.value().store());
    auto saved = stored();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->access_token, "new-access");
    EXPECT_EQ(saved->refresh_token, "new-refresh");
    EXPECT_EQ(saved->access_token_expires_at, expires_at);
    EXPECT_EQ(saved->scopes, credentials::parse_gitlab_scopes(scope));
  }
  EXPECT_EQ(server_.requests().back().headers["authorization"], "Bearer new-access");
}

TEST_F(GitLabSignIn, AFailedLookupOrADisconnectStoresNothing) {
  route({{"/api/v4/user", answer(401, R"({"message":"401 Unauthorized"})")}});
  auto refused = complete()(tokens(3600, "api"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "La sesión de GitLab expiró o ya no es válida. Conecta tu cuenta de nuevo. (401) 401 Unauthorized");

  route({{"/api/v4/user", answer(200, kAna)}});
  auto done = complete()(tokens(3600, "api"));
  ASSERT_TRUE(done);
  GitLabAuthState state;
  ASSERT_TRUE(gitlab_auth_disconnect(state, services()));  // the user disconnects meanwhile
  auto stored_after = done.value().store();
  ASSERT_FALSE(stored_after);
  EXPECT_EQ(stored_after.error(), credentials::kDisconnectedMeanwhile);
  EXPECT_FALSE(stored());
}

TEST_F(GitLabSignIn, ThePollAnswersPendingThenTheAccountAndStores) {
  route({{"/api/v4/user", answer(200, kAna)}});
  GitLabAuthState state;
  bool ready = false;
  oauth_broker::FlowBroker broker;
  broker.start = [](oauth_broker::OAuthProvider provider) -> Result<oauth_broker::OAuthFlowStart> {
    EXPECT_EQ(provider, oauth_broker::OAuthProvider::GitLab);
    return oauth_broker::OAuthFlowStart{"broker-flow", "secret", "https://gitlab.com/oauth/authorize?x=1", 600, 5};
  };
  broker.poll = [&ready](oauth_broker::OAuthProvider, std::string_view,
                         std::string_view) -> Result<oauth_broker::OAuthPollOutcome> {
    oauth_broker::OAuthPollOutcome outcome;
    if (ready) outcome.tokens = tokens(3600, "read_user api");
    return outcome;
  };
  ASSERT_TRUE(oauth_broker::begin_sign_in(state, oauth_broker::OAuthProvider::GitLab, "flow-1", broker));
  auto pending = oauth_broker::poll_sign_in(state, oauth_broker::OAuthProvider::GitLab, "flow-1", complete(), broker);
  ASSERT_TRUE(pending) << pending.error();
  EXPECT_EQ(pending.value().dump(), R"({"status":"pending","intervalSeconds":2})");
  ready = true;
  auto done = oauth_broker::poll_sign_in(state, oauth_broker::OAuthProvider::GitLab, "flow-1", complete(), broker);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done.value().dump(),
            R"({"status":"authenticated","user":{"id":3,"username":"ana","name":"Ana","avatarUrl":null,)"
            R"("commitEmail":"ana@example.com"},"canCreateProjects":true})");
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->scopes, (std::vector<std::string>{"read_user", "api"}));

  // A disconnect with a flow under way ends that flow and removes the sign-in.
  ASSERT_TRUE(oauth_broker::begin_sign_in(state, oauth_broker::OAuthProvider::GitLab, "flow-2", broker));
  ASSERT_TRUE(gitlab_auth_disconnect(state, services()));
  EXPECT_FALSE(stored());
  EXPECT_EQ(store_.size(), 0u);
  auto cancelled = oauth_broker::poll_sign_in(state, oauth_broker::OAuthProvider::GitLab, "flow-2", complete(), broker);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), "Se canceló la autorización de GitLab.");
  EXPECT_TRUE(gitlab_auth_disconnect(state, services())) << "nothing stored is no failure";

  // A cancel of another identifier leaves the active flow pending.
  ASSERT_TRUE(oauth_broker::begin_sign_in(state, oauth_broker::OAuthProvider::GitLab, "flow-3", broker));
  ASSERT_TRUE(clear_gitlab_auth_flow(state, std::string("other")));
  ready = false;
  auto still = oauth_broker::poll_sign_in(state, oauth_broker::OAuthProvider::GitLab, "flow-3", complete(), broker);
  ASSERT_TRUE(still) << still.error();
}

TEST_F(GitLabSignIn, DisconnectFailuresKeepTheSignIn) {
  sign_in({"api"});
  GitLabAuthState state;
  store_.fail_open = true;
  auto refused = gitlab_auth_disconnect(state, services());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "No se pudo abrir el almacén seguro del sistema.");
  store_.fail_open = false;
  EXPECT_EQ(store_.size(), 1u);
}

TEST_F(GitLabSignIn, TheStatusReportsEachCheckWithItsOwnSentence) {
  broker_.unset();
  auto nothing = gitlab_auth_status(services());
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing.value().dump(), R"({"configured":true,"account":null,"canCreateProjects":false,"error":null})");
  broker_.set("http://broker.example");  // plain http off loopback: not usable
  nothing = gitlab_auth_status(services());
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing.value()["configured"], false);
  EXPECT_TRUE(server_.requests().empty());
  broker_.set(server_.origin());

  sign_in({"read_user", "api"});
  route({{"/api/v4/user", answer(200, kAna)}});
  auto connected = gitlab_auth_status(services());
  ASSERT_TRUE(connected);
  EXPECT_EQ(connected.value().dump(),
            R"({"configured":true,"account":{"id":3,"username":"ana","name":"Ana","avatarUrl":null,)"
            R"("commitEmail":"ana@example.com"},"canCreateProjects":true,"error":null})");

  route({{"/api/v4/user", answer(401, "{}")}});
  auto rejected = gitlab_auth_status(services());
  ASSERT_TRUE(rejected);
  EXPECT_EQ(rejected.value().dump(), R"({"configured":true,"account":null,"canCreateProjects":false,)"
                                     R"("error":"No se pudo verificar la cuenta de GitLab. Inicia sesión de nuevo."})");

  ASSERT_TRUE(credentials::save_gitlab_credential(StoredGitLabCredential{"old", std::nullopt, 10, {"api"}}, store_));
  auto expired = gitlab_auth_status(services());
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired.value()["error"], "La sesión de GitLab venció o no pudo verificarse. Inicia sesión de nuevo.");
  EXPECT_TRUE(expired.value()["account"].is_null());

  store_.fail_read = true;
  auto unreadable = gitlab_auth_status(services());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), "No se pudo leer la credencial de GitLab del almacén seguro.");
}

TEST_F(GitLabSignIn, AStatusRightAfterAnotherCallRenewedTheSessionUsesThatRenewal) {
  testsupport::StagedSecretStore store;
  GitLabServices staged = services();
  staged.store = &store;
  ASSERT_TRUE(credentials::save_gitlab_credential(StoredGitLabCredential{"old", "refresh-0", 10, {"api"}}, store));
  route({{"/api/v4/user", answer(200, kAna)}, {"/v1/oauth/gitlab/refresh", brokertest::refresh_once_broker()}});
  // The status reads the sign-in twice before it decides (whether one is stored, then the
  // session); another call renews it right after the second read, spending "refresh-0".
  std::optional<Result<std::optional<StoredGitLabCredential>>> other;
  store.after_read("gitlab.com", 2, [&] { other.emplace(gitlab_session(staged)); });

  auto status = gitlab_auth_status(staged);
  ASSERT_TRUE(other && *other && other->value()) << (other && !*other ? other->error() : "no other call");
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(status.value()["error"].is_null()) << status.value().dump();
  EXPECT_EQ(status.value()["account"]["username"], "ana");
  EXPECT_EQ(brokertest::refresh_requests(server_), 1u);
  auto kept = credentials::load_stored_gitlab_credential(store);
  ASSERT_TRUE(kept && kept.value());
  EXPECT_EQ(kept.value()->access_token, "renewed-1");
}

}  // namespace
}  // namespace tw::gitlab
