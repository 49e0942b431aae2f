#include "oauth_broker/sign_in_flow.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace tw::oauth_broker {
namespace {

using State = Guarded<OAuthFlowState>;

OAuthFlowStart broker_start() {
  return OAuthFlowStart{"broker-flow-0123456789", std::string(40, 's'), "https://github.com/login/oauth/authorize?x=1",
                        600, 5};
}

OAuthTokens tokens() {
  OAuthTokens t;
  t.access_token = "access";
  return t;
}

// A broker that answers from fields the test sets, counting its calls.
struct FakeBroker {
  std::uint64_t now = 1000;
  int starts = 0;
  int polls = 0;
  bool start_fails = false;
  bool authenticated = false;
  std::function<void()> during_start;
  FlowBroker calls() {
    FlowBroker b;
    b.start = [this](OAuthProvider) -> Result<OAuthFlowStart> {
      ++starts;
      if (during_start) during_start();
      if (start_fails) return Err("El servicio de inicio de sesión no respondió.");
      return broker_start();
    };
    b.poll = [this](OAuthProvider, std::string_view flow, std::string_view secret) -> Result<OAuthPollOutcome> {
      ++polls;
      EXPECT_EQ(flow, "broker-flow-0123456789");
      EXPECT_EQ(secret, std::string(40, 's'));
      OAuthPollOutcome outcome;
      if (authenticated) outcome.tokens = tokens();
      return outcome;
    };
    b.now = [this] { return now; };
    return b;
  }
};

// A completion that answers a user record and counts the stores.
struct FakeProvider {
  int stores = 0;
  bool completion_fails = false;
  bool store_fails = false;
  std::function<void()> during_completion;
  std::function<void()> during_store;
  CompleteSignIn completion(std::optional<bool> can_create = std::nullopt) {
    return [this, can_create](const OAuthTokens& t) -> Result<CompletedSignIn> {
      EXPECT_EQ(t.access_token, "access");
      if (during_completion) during_completion();
      if (completion_fails) return Err("No se pudo leer la cuenta.");
      CompletedSignIn done;
      done.user = Json{{"login", "ana"}};
      done.can_create_projects = can_create;
      done.store = [this]() -> Status {
        ++stores;
        if (during_store) std::exchange(during_store, nullptr)();
        if (store_fails) return Err("No se pudo guardar la sesión.");
        return ok_status();
      };
      return done;
    };
  }
};

void poison(State& state) {
  try {
    auto lock = state.lock();
    throw 1;
  } catch (int) {
  }
}

TEST(SignInFlow, MalformedFlowIdsAreRefusedBeforeAnythingRuns) {
  const std::string too_long(129, 'a');
  for (std::string id :
       {std::string(), too_long, std::string("a\x01"), std::string("a\x7f"), std::string("a\xc2\x85")}) {
    State state;
    FakeBroker broker;
    auto begun = begin_sign_in(state, OAuthProvider::GitHub, id, broker.calls());
    ASSERT_FALSE(begun.ok());
    EXPECT_EQ(begun.error(), "El identificador de inicio de sesión no es válido.");
    EXPECT_EQ(broker.starts, 0);
    EXPECT_FALSE((*state.lock())->flow_id.has_value());
  }
  State state;
  FakeBroker broker;
  EXPECT_TRUE(begin_sign_in(state, OAuthProvider::GitHub, std::string(128, 'a'), broker.calls()).ok());
  EXPECT_TRUE(begin_sign_in(state, OAuthProvider::GitHub, "ñandú-1", broker.calls()).ok());
}

TEST(SignInFlow, BeginPollPendingThenAuthenticatedStoresOnce) {
  State state;
  FakeBroker broker;
  FakeProvider provider;
  auto begun = begin_sign_in(state, OAuthProvider::GitLab, "flow-1", broker.calls());
  ASSERT_TRUE(begun.ok()) << begun.error();
  EXPECT_EQ(
      begun.value().dump(),
      R"({"verificationUri":"https://github.com/login/oauth/authorize?x=1","expiresInSeconds":600,"intervalSeconds":5})");
  EXPECT_EQ((*state.lock())->pending->expires_at, 1600u);

  auto pending = poll_sign_in(state, OAuthProvider::GitLab, "flow-1", provider.completion(true), broker.calls());
  ASSERT_TRUE(pending.ok());
  EXPECT_EQ(pending.value().dump(), R"({"status":"pending","intervalSeconds":2})");

  broker.authenticated = true;
  auto done = poll_sign_in(state, OAuthProvider::GitLab, "flow-1", provider.completion(true), broker.calls());
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_EQ(done.value().dump(), R"({"status":"authenticated","user":{"login":"ana"},"canCreateProjects":true})");
  EXPECT_EQ(provider.stores, 1);
  // The finished flow is gone: a late poll reads as cancelled and stores nothing.
  auto late = poll_sign_in(state, OAuthProvider::GitLab, "flow-1", provider.completion(true), broker.calls());
  EXPECT_EQ(late.error(), "Se canceló la autorización de GitLab.");
  EXPECT_EQ(provider.stores, 1);
}

TEST(SignInFlow, FailuresLeaveTheFlowPendingOrClearedAsTheyShould) {
  State state;
  FakeBroker broker;
  FakeProvider provider;
  ASSERT_TRUE(begin_sign_in(state, OAuthProvider::GitHub, "flow-1", broker.calls()).ok());

  EXPECT_EQ(poll_sign_in(state, OAuthProvider::GitHub, "other", provider.completion(), broker.calls()).error(),
            "Se canceló la autorización de GitHub.");

  broker.authenticated = true;
  provider.completion_fails = true;
  EXPECT_EQ(poll_sign_in(state, OAuthProvider::GitHub, "flow-1", provider.completion(), broker.calls()).error(),
            "No se pudo leer la cuenta.");
  provider.completion_fails = false;
  provider.store_fails = true;
  EXPECT_EQ(poll_sign_in(state, OAuthProvider::GitHub, "flow-1", provider.completion(), broker.calls()).error(),
            "No se pudo guardar la sesión.");
  EXPECT_TRUE((*state.lock())->pending.has_value());  // still pending: the user may try again

  broker.now = 1600;  // the flow lapses exactly now
  const int polls = broker.polls;
  EXPECT_EQ(poll_sign_in(state, OAuthProvider::GitHub, "flow-1", provider.completion(), broker.calls()).error(),
            "El código de GitHub expiró. Inicia la conexión de nuevo.");
  EXPECT_EQ(broker.polls, polls);
  EXPECT_FALSE((*state.lock())->flow_id.has_value());
}

TEST(SignInFlow, ACancelOrNewerBeginWhileWaitingWins) {
  {  // a cancel while the broker starts the flow
    State state;
    FakeBroker broker;
    broker.during_start = [&] { ASSERT_TRUE(clear_sign_in_flow(state, OAuthProvider::Bitbucket, "flow-1").ok()); };
    EXPECT_EQ(begin_sign_in(state, OAuthProvider::Bitbucket, "flow-1", broker.calls()).error(),
              "Se canceló la autorización de Bitbucket.");
    EXPECT_FALSE((*state.lock())->pending.has_value());
  }
  {  // a poll before the broker answered the begin
    State state;
    (*state.lock())->flow_id = "flow-1";
    FakeBroker broker;
    FakeProvider provider;
    EXPECT_EQ(poll_sign_in(state, OAuthProvider::Bitbucket, "flow-1", provider.completion(), broker.calls()).error(),
              "No hay una autorización de Bitbucket pendiente.");
  }
  {  // a disconnect while the provider looks the account up: nothing is stored
    State state;
    FakeBroker broker;
    FakeProvider provider;
    ASSERT_TRUE(begin_sign_in(state, OAuthProvider::GitHub, "flow-1", broker.calls()).ok());
    broker.authenticated = true;
    provider.during_completion = [&] {
      ASSERT_TRUE(clear_sign_in_flow(state, OAuthProvider::GitHub, std::nullopt).ok());
    };
    EXPECT_EQ(poll_sign_in(state, OAuthProvider::GitHub, "flow-1", provider.completion(), broker.calls()).error(),
              "Se canceló la autorización de GitHub.");
    EXPECT_EQ(provider.stores, 0);
  }
  {  // a failed start clears its own flow and answers the broker's sentence
    State state;
    FakeBroker broker;
    broker.start_fails = true;
    EXPECT_EQ(begin_sign_in(state, OAuthProvider::GitHub, "flow-1", broker.calls()).error(),
              "El servicio de inicio de sesión no respondió.");
    EXPECT_FALSE((*state.lock())->flow_id.has_value());
  }
  {  // clearing with another identifier leaves the active flow alone
    State state;
    FakeBroker broker;
    ASSERT_TRUE(begin_sign_in(state, OAuthProvider::GitHub, "flow-2", broker.calls()).ok());
    ASSERT_TRUE(clear_sign_in_flow(state, OAuthProvider::GitHub, "flow-1").ok());
    EXPECT_EQ(*(*state.lock())->flow_id, "flow-2");
  }
}

// The sign-in is stored with no lock of the flow held (the keyring may wait on its unlock
// prompt): what comes meanwhile answers at once, and the poll then leaves the flow as it found
// it, pending again after a failed store only when nothing else took it over.
TEST(SignInFlow, CallsWhileTheSignInIsStoredAnswerAndAreKept) {
  struct Case {
    const char* what;
    bool store_fails;
    std::function<void(State&, FakeBroker&, FakeProvider&)> meanwhile;
    const char* poll_answer;  // the error, or empty for authenticated
    std::optional<std::string> flow_after;
    bool pending_after;
  };
  const Case cases[] = {
      {"a cancel", false,
       [](State& state, FakeBroker&, FakeProvider&) {
         EXPECT_TRUE(clear_sign_in_flow(state, OAuthProvider::GitHub, "flow-1").ok());
       },
       "", std::nullopt, false},
      {"a cancel, then the store fails", true,
       [](State& state, FakeBroker&, FakeProvider&) {
         EXPECT_TRUE(clear_sign_in_flow(state, OAuthProvider::GitHub, "flow-1").ok());
       },
       "No se pudo guardar la sesión.", std::nullopt, false},
      {"a second poll of the flow", false,
       [](State& state, FakeBroker& broker, FakeProvider& provider) {
         EXPECT_EQ(poll_sign_in(state, OAuthProvider::GitHub, "flow-1", provider.completion(), broker.calls()).error(),
                   "No hay una autorización de GitHub pendiente.");
       },
       "", std::nullopt, false},
      {"a new flow, then the store fails", true,
       [](State& state, FakeBroker& broker, FakeProvider&) {
         EXPECT_TRUE(begin_sign_in(state, OAuthProvider::GitHub, "flow-2", broker.calls()).ok());
       },
       "No se pudo guardar la sesión.", "flow-2", true},
      {"nothing, then the store fails", true, [](State&, FakeBroker&, FakeProvider&) {},
       "No se pudo guardar la sesión.", "flow-1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State state;
    FakeBroker broker;
    FakeProvider provider;
    ASSERT_TRUE(begin_sign_in(state, OAuthProvider::GitHub, "flow-1", broker.calls()).ok());
    broker.authenticated = true;
    provider.store_fails = c.store_fails;
    provider.during_store = [&] { c.meanwhile(state, broker, provider); };
    auto polled = poll_sign_in(state, OAuthProvider::GitHub, "flow-1", provider.completion(), broker.calls());
    if (*c.poll_answer == '\0') {
      EXPECT_TRUE(polled.ok()) << polled.error();
    } else {
      EXPECT_EQ(polled.ok() ? std::string("(authenticated)") : polled.error(), c.poll_answer);
    }
    EXPECT_EQ(provider.stores, 1);
    auto lock = state.lock();
    EXPECT_EQ((*lock)->flow_id, c.flow_after);
    EXPECT_EQ((*lock)->pending.has_value(), c.pending_after);
  }
}

TEST(SignInFlow, APoisonedLockAnswersEachStepsSentence) {
  struct Case {
    OAuthProvider provider;
    const char* begin;
    const char* poll;
    const char* clear;
  };
  const Case cases[] = {
      {OAuthProvider::GitHub, "No se pudo preparar el estado de conexión con GitHub.",
       "No se pudo leer el estado de conexión con GitHub.", "No se pudo actualizar el estado de conexión con GitHub."},
      {OAuthProvider::GitLab, "No se pudo preparar el estado de conexión con GitLab.",
       "No se pudo leer el estado de conexión con GitLab.", "No se pudo actualizar el estado de conexión con GitLab."},
      {OAuthProvider::Bitbucket, "No se pudo preparar el estado de conexión con Bitbucket.",
       "No se pudo leer el estado de conexión con Bitbucket.",
       "No se pudo actualizar el estado de conexión con Bitbucket."},
  };
  for (const Case& c : cases) {
    State state;
    poison(state);
    FakeBroker broker;
    FakeProvider provider;
    EXPECT_EQ(begin_sign_in(state, c.provider, "flow-1", broker.calls()).error(), c.begin);
    EXPECT_EQ(poll_sign_in(state, c.provider, "flow-1", provider.completion(), broker.calls()).error(), c.poll);
    EXPECT_EQ(clear_sign_in_flow(state, c.provider, std::nullopt).error(), c.clear);
    EXPECT_EQ(broker.starts, 0);
  }
}

}  // namespace
}  // namespace tw::oauth_broker
