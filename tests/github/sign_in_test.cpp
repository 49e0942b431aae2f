// Connecting the GitHub account: the poll's completion (account lookup, the sign-in stored
// from the broker's tokens), cancel, disconnect and the account status, with a scripted
// broker, a fake GitHub on 127.0.0.1 and a secret store in memory.
#include "github/sign_in.h"

#include <gtest/gtest.h>

#include <limits>

#include "credentials/store_epoch.h"
#include "github_fixture.h"

namespace tw::githubtest {
namespace {

using credentials::StoredGitHubCredential;
using oauth_broker::OAuthTokens;
// The largest 64-bit value, used both as a lifetime that cannot be added to the clock and as the
// expiry it must be held at.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
// A poll gives this same answer whether its flow was finished, cancelled or ended by a disconnect.
const std::string kCancelled = "Se canceló la autorización de GitHub.";
const std::string kStateBroken = "No se pudo actualizar el estado de conexión con GitHub.";
const std::string kUser = R"({"id":583231,"login":"octocat","name":"The Octocat","avatar_url":"https://a/o.png"})";
// The account as the interface gets it: the same values as kUser, with avatar_url renamed to
// avatarUrl.
const std::string kAccount = R"({"id":583231,"login":"octocat","name":"The Octocat","avatarUrl":"https://a/o.png"})";

// Leaves the state as a fault would: the exception unwinds while the lock is held, so the lock is
// released in mid-exception. It is caught here so the test can go on, and later calls that need
// the state must answer kStateBroken. Tests do this last, because the state is not usable
// afterwards.
void poison(GitHubAuthState& state) {
  try {
    auto lock = state.lock();
    throw std::runtime_error("fault while holding the lock");
  } catch (const std::runtime_error&) {
  }
}

// Runs the real begin, poll, cancel and disconnect calls against a scripted broker. The flow lives
// in state_, and the test steers each poll through tokens_ and on_poll_.
class GitHubSignIn : public GitHubApiTest {
 protected:
  // A broker that starts flow "broker-1" and answers polls with `tokens_` (pending when none).
  oauth_broker::FlowBroker broker() {
    // A new broker is built for each call and keeps nothing itself. Its functions capture the
    // fixture, so tokens_, on_poll_ and now_ are read when they run, and a test can change them
    // between two polls.
    oauth_broker::FlowBroker fake;
    fake.start = [](oauth_broker::OAuthProvider) -> Result<oauth_broker::OAuthFlowStart> {
      return oauth_broker::OAuthFlowStart{"broker-1", "secret-1", "https://github.com/login/oauth/authorize?x=1", 900,
                                          5};
    };
    fake.poll = [this](oauth_broker::OAuthProvider, std::string_view,
                       std::string_view) -> Result<oauth_broker::OAuthPollOutcome> {
      // The hook runs before the tokens are handed over, which lets a test act while the poll is
      // still waiting for the broker.
      if (on_poll_) on_poll_();
      return oauth_broker::OAuthPollOutcome{tokens_};
    };
    fake.now = [this] { return now_; };
    return fake;
  }
  Result<Json> begin(const std::string& id) { return github::begin_github_sign_in(state_, id, broker()); }
  // Unlike begin, a poll also needs api(), because a poll that receives tokens looks up the
  // account and stores the sign-in.
  Result<Json> poll(const std::string& id) { return github::poll_github_sign_in(state_, api(), id, broker()); }

  GitHubAuthState state_;
  std::optional<OAuthTokens> tokens_;
  std::function<void()> on_poll_;
};

TEST_F(GitHubSignIn, APollWithTokensLooksUpTheAccountAndStoresTheSignIn) {
  answer(200, kUser);
  ASSERT_TRUE(begin("flow-a"));
  auto waiting = poll("flow-a");
  ASSERT_TRUE(waiting) << waiting.error();
  EXPECT_EQ(waiting.value().dump(), R"({"status":"pending","intervalSeconds":2})");
  // GitHub is not asked for anything while the broker has no tokens, even though an answer is
  // ready.
  EXPECT_TRUE(server_.requests().empty());

  tokens_ = OAuthTokens{"gho_new", "ghr_new", 28800, 15897600, "repo"};
  auto done = poll("flow-a");
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done.value().dump(), R"({"status":"authenticated","user":)" + kAccount + "}");
  // The broker gives lifetimes in seconds, and what is stored are moments: 28800 becomes kNow +
  // 28800. The scope "repo" is not stored.
  EXPECT_EQ(stored(), (StoredGitHubCredential{"gho_new", "ghr_new", kNow + 28800, kNow + 15897600}));
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "/user");
  // The lookup carries the token that has just arrived, not one from the store, since the sign-in
  // is saved after the account is known.
  EXPECT_EQ(server_.requests()[0].headers.at("authorization"), "Bearer gho_new");
  // The flow is over.
  auto again = poll("flow-a");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), kCancelled);
}

TEST_F(GitHubSignIn, TokensWithoutLifetimesStoreNoExpiriesAndHugeOnesSaturate) {
  answer(200, R"({"id":1,"login":"ana"})");
  // In the second case the lifetime kMax - 1 plus the current time does not fit in 64 bits. Plain
  // addition would wrap round to kNow - 2, a moment already past, so the sum must stop at kMax.
  // Without lifetimes no expiry is stored at all.
  const std::pair<OAuthTokens, StoredGitHubCredential> cases[] = {
      {{"a1", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       {"a1", std::nullopt, std::nullopt, std::nullopt}},
      {{"a2", "r2", kMax - 1, kMax, std::nullopt}, {"a2", "r2", kMax, kMax}},
  };
  for (const auto& [tokens, expected] : cases) {
    // The same id can be begun again in each round, because the previous round's poll finished its
    // flow.
    ASSERT_TRUE(begin("flow"));
    tokens_ = tokens;
    auto done = poll("flow");
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(done.value()["user"].dump(), R"({"id":1,"login":"ana","name":null,"avatarUrl":null})");
    EXPECT_EQ(stored(), expected);
  }
}

TEST_F(GitHubSignIn, AFailedAccountLookupStoresNothingAndKeepsTheFlowPending) {
  tokens_ = OAuthTokens{"gho_new", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  // The flow is begun once and serves all four polls below, so each failure has to leave it
  // pending for the next one.
  ASSERT_TRUE(begin("flow-a"));
  answer(401, R"({"message":"Bad credentials"})");
  auto failed = poll("flow-a");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "La autorización de GitHub no es válida o expiró. Conecta tu cuenta de nuevo. (401) Bad credentials");
  EXPECT_FALSE(store_.github_text());

  // A 200 answer is not enough: without login the account cannot be read, and nothing may be
  // stored.
  answer(200, R"({"id":1})");
  auto unreadable = poll("flow-a");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), "GitHub devolvió una respuesta que Tarnwick no pudo leer.");
  EXPECT_FALSE(store_.github_text());

  // Now the lookup succeeds and the write is the step that fails, which has its own message.
  store_.fail_write = true;
  answer(200, kUser);
  auto unsaved = poll("flow-a");
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error(), "GitHub autorizó la cuenta, pero el sistema no pudo guardar la sesión de forma segura.");
  store_.fail_write = false;

  ASSERT_TRUE(poll("flow-a"));  // still pending: the next poll asks the broker again and finishes
  EXPECT_EQ(stored()->access_token, "gho_new");
}

TEST_F(GitHubSignIn, ADisconnectWhileThePollWaitsKeepsTheSignInOut) {
  // The tokens are ready from the first poll, so nothing but the disconnect can keep the sign-in
  // out.
  tokens_ = OAuthTokens{"gho_new", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  answer(200, kUser);
  // The disconnect arrives while the broker answers.
  ASSERT_TRUE(begin("flow-a"));
  // Disconnect takes the state lock too, so this works only if the poll does not hold that lock
  // while it waits for the broker.
  on_poll_ = [this] { ASSERT_TRUE(github::disconnect_github(state_, api())); };
  auto during_broker = poll("flow-a");
  ASSERT_FALSE(during_broker);
  EXPECT_EQ(during_broker.error(), kCancelled);
  EXPECT_FALSE(store_.github_text());

  // The disconnect arrives while the account is looked up.
  on_poll_ = nullptr;
  // A new flow is needed because the disconnect above cleared the first one.
  ASSERT_TRUE(begin("flow-b"));
  // Replaces the fixed answer with one that disconnects before replying, so the lookup itself
  // succeeds and the poll must notice afterwards that its flow is gone. EXPECT is used because
  // ASSERT cannot return from a function that has a result.
  server_.set_handler([this](const HttpRequest&) {
    EXPECT_TRUE(github::disconnect_github(state_, api()));
    return HttpReply{200, kUser, {}};
  });
  auto during_lookup = poll("flow-b");
  ASSERT_FALSE(during_lookup);
  EXPECT_EQ(during_lookup.error(), kCancelled);
  EXPECT_FALSE(store_.github_text());
}

TEST_F(GitHubSignIn, ACompletionFinishedBeforeADisconnectDoesNotStoreAfterIt) {
  answer(200, kUser);
  // Completion has two steps: this call looks up the account and returns a result whose store()
  // does the saving. Calling it without the poll lets the test put a disconnect exactly between
  // the two.
  auto completed = github::complete_github_sign_in(api())(
      OAuthTokens{"gho_new", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(completed) << completed.error();
  // Deletes straight from the store and leaves the flow state alone, so the refusal below must
  // come from the credential store's own check. It counts even though this test has stored no
  // sign-in to remove.
  ASSERT_TRUE(credentials::delete_stored_github_credential(store_));
  auto stored_late = completed.value().store();
  ASSERT_FALSE(stored_late);
  EXPECT_EQ(stored_late.error(), credentials::kDisconnectedMeanwhile);
  EXPECT_FALSE(store_.github_text());
}

TEST_F(GitHubSignIn, CancelClearsOnlyTheActiveFlow) {
  ASSERT_TRUE(begin("flow-a"));
  // Cancelling an id that is not the active one succeeds with null and changes nothing, so a late
  // cancel from an old flow cannot end a newer one.
  auto other = github::cancel_github_sign_in(state_, "flow-b");
  ASSERT_TRUE(other);
  EXPECT_TRUE(other.value().is_null());
  // Each lock taken like this lasts until the end of its statement, so the next call can take it
  // again.
  EXPECT_EQ((*state_.lock())->flow_id, "flow-a");
  EXPECT_TRUE((*state_.lock())->pending);

  ASSERT_TRUE(github::cancel_github_sign_in(state_, "flow-a"));
  EXPECT_FALSE((*state_.lock())->flow_id);
  EXPECT_FALSE((*state_.lock())->pending);
  // Cancelling twice is no error.
  auto twice = github::cancel_github_sign_in(state_, "flow-a");
  ASSERT_TRUE(twice);
  EXPECT_TRUE(twice.value().is_null());
  auto late = poll("flow-a");
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), kCancelled);

  poison(state_);
  auto broken = github::cancel_github_sign_in(state_, "flow-a");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), kStateBroken);
}

TEST_F(GitHubSignIn, DisconnectClearsTheFlowThenRemovesTheSignIn) {
  sign_in("gho_old", kNow + 3600, "r");
  ASSERT_TRUE(begin("flow-a"));
  auto done = github::disconnect_github(state_, api());
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(done.value().is_null());
  EXPECT_FALSE((*state_.lock())->flow_id);
  EXPECT_FALSE(store_.github_text());
  ASSERT_TRUE(github::disconnect_github(state_, api()));  // nothing left: still null

  struct Case {
    std::function<void(MemoryStore&)> fault;
    std::string expected;
  };
  // The two faults hit different steps, opening the store and removing from it, and each has its
  // own message.
  const Case cases[] = {
      {[](MemoryStore& s) { s.fail_open = true; }, "No se pudo abrir el almacén seguro del sistema."},
      {[](MemoryStore& s) { s.fail_remove = true; },
       "No se pudo quitar la sesión de GitHub del almacén seguro del sistema."},
  };
  for (const Case& c : cases) {
    // The sign-in and the flow are set up before the fault is switched on, so the disconnect is
    // the call that meets it.
    sign_in("gho_old");
    ASSERT_TRUE(begin("flow-b"));
    c.fault(store_);
    auto failed = github::disconnect_github(state_, api());
    // Both faults are switched off before the store is looked at and before the next round signs
    // in again.
    store_.fail_open = store_.fail_remove = false;
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), c.expected);
    EXPECT_FALSE((*state_.lock())->flow_id);  // the flow was cleared first
    EXPECT_TRUE(store_.github_text());        // the sign-in stays
  }

  poison(state_);
  auto broken = github::disconnect_github(state_, api());
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), kStateBroken);
  // The sign-in from the last round is still there: a broken state stops the disconnect before it
  // reaches the store.
  EXPECT_TRUE(store_.github_text());
}

TEST_F(GitHubSignIn, StatusAnswersTheAccountOrNullWithoutARequest) {
  auto nobody = github::github_auth_status(api());
  ASSERT_TRUE(nobody) << nobody.error();
  EXPECT_TRUE(nobody.value().is_null());
  EXPECT_TRUE(server_.requests().empty());

  sign_in("gho_me");
  answer(200, kUser);
  auto me = github::github_auth_status(api());
  ASSERT_TRUE(me) << me.error();
  EXPECT_EQ(me.value().dump(), kAccount);
  EXPECT_EQ(server_.requests().back().headers.at("authorization"), "Bearer gho_me");

  // GitHub's own message is added after the status when the body has one. An empty body gets a
  // fixed text in its place.
  const std::pair<std::string, std::string> refusals[] = {
      {R"({"message":"Bad credentials"})",
       "La autorización de GitHub no es válida o expiró. Conecta tu cuenta de nuevo. (401) Bad credentials"},
      {"",
       "La autorización de GitHub no es válida o expiró. Conecta tu cuenta de nuevo. (401) GitHub no devolvió "
       "más detalles."},
  };
  for (const auto& [body, expected] : refusals) {
    answer(401, body);
    auto refused = github::github_auth_status(api());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), expected);
  }
  // One request from the successful status and one from each of the two refusals make three.
  EXPECT_EQ(server_.requests().size(), 3u);  // no renewal and no second attempt after a 401

  // An expiry equal to the current time already counts as expired. With no refresh token there is
  // nothing to renew with, so the answer comes without a request and the count stays at three.
  sign_in("gho_me", kNow, std::nullopt);
  auto expired = github::github_auth_status(api());
  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error(), "La sesión de GitHub expiró. Conecta tu cuenta de nuevo.");
  EXPECT_EQ(server_.requests().size(), 3u);
}

}  // namespace
}  // namespace tw::githubtest
