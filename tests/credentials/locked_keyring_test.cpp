// A keyring that stays locked (its unlock prompt dismissed or impossible): the store tells a
// locked entry from a missing one, the disconnects fail and keep every token, the status
// commands answer the read failure instead of "not connected", and after an unlock the
// sign-ins are all there again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "../desktop/desktop_test_support.h"
#include "../support/loopback_http_server.h"
#include "../workspace/workspace_test_support.h"
#include "app/headless_app.h"
#include "credentials/bitbucket_store.h"
#include "credentials/stored_sign_ins.h"
#include "github/auth_state.h"
#include "github/sign_in.h"
#include "keyring_fixture.h"
#include "locked_collection.h"
#include "silent_prompter.h"

namespace tw::credtest {
namespace {

using platform::SecretOutcome;

const credentials::StoredGitHubCredential kGitHub{"gho_locked", "ghr_locked", 4'000'000'000, std::nullopt};
const credentials::StoredGitLabCredential kGitLab{"gl-locked", "gl-refresh", 4'000'000'000, {"api"}};
const credentials::StoredBitbucketCredential kBitbucket{"oauth",      std::nullopt,  "bb-locked",
                                                        "bb-refresh", 4'000'000'000, {"repository"}};

class LockedKeyring : public KeyringTest {
 protected:
  void SetUp() override {
    KeyringTest::SetUp();
    if (IsSkipped()) return;
    if (auto reason = collection_.create()) GTEST_SKIP() << *reason;
  }
  void TearDown() override {
    collection_.restore();
    KeyringTest::TearDown();
  }

  // Runs `work` bounded; a call that never returns puts the keyring back before giving up.
  template <class Work>
  auto bounded(Work work) {
    return within_bound(std::move(work), [this] { collection_.restore(); });
  }
  // One command on an application of its own (its thread plays the main thread).
  Result<Json> command(const std::string& name) {
    return bounded([name] {
      HeadlessApp app;
      return app.call(name, Json::object());
    });
  }

  LockedCollection collection_;
};

TEST_F(LockedKeyring, TheStoreTellsALockedEntryFromAMissingOne) {
  const std::string_view service = credentials::kGitLabService;
  put(service, "gitlab.com", "kept");
  ASSERT_TRUE(collection_.lock());
  const auto entry = store().open(service, "gitlab.com");
  const auto missing = store().open(service, "gitlab.com:missing");
  ASSERT_TRUE(entry && missing);

  struct Case {
    const char* what;
    std::function<SecretOutcome()> run;
    SecretOutcome expected;
  };
  const Case cases[] = {
      {"read", [&] { return store().read(*entry).outcome; }, SecretOutcome::Failure},
      {"read missing", [&] { return store().read(*missing).outcome; }, SecretOutcome::NoEntry},
      {"remove", [&] { return store().remove(*entry); }, SecretOutcome::Failure},
      {"remove service", [&] { return store().remove_service(service); }, SecretOutcome::Failure},
      {"write", [&] { return store().write(*missing, "new"); }, SecretOutcome::Failure},
  };
  for (const Case& c : cases) EXPECT_EQ(bounded(c.run), c.expected) << c.what;

  ASSERT_TRUE(collection_.unlock());
  EXPECT_EQ(get(service, "gitlab.com"), "kept");
  EXPECT_FALSE(get(service, "gitlab.com:missing"));
}

TEST_F(LockedKeyring, DisconnectFailsAndStatusReportsTheReadFailureUntilUnlocked) {
  ASSERT_TRUE(credentials::save_github_credential(kGitHub, store()));
  ASSERT_TRUE(credentials::save_gitlab_credential(kGitLab, store()));
  ASSERT_TRUE(credentials::save_bitbucket_credential(kBitbucket, store()));
  ASSERT_TRUE(collection_.lock());

  const std::pair<std::string, std::string> disconnects[] = {
      {"github_disconnect", "No se pudo quitar la sesión de GitHub del almacén seguro del sistema."},
      {"gitlab_auth_disconnect", "No se pudo quitar la sesión de GitLab del almacén seguro del sistema."},
      {"bitbucket_auth_disconnect", "No se pudo leer la credencial de Bitbucket del almacén seguro."},
  };
  for (const auto& [name, message] : disconnects) {
    auto answer = command(name);
    EXPECT_FALSE(answer) << name << " answered success on a locked keyring";
    if (!answer) {
      EXPECT_EQ(answer.error(), message);
    }
  }

  const std::pair<std::string, std::string> failing_statuses[] = {
      {"github_auth_status", "No se pudo leer la credencial de GitHub del almacén seguro."},
      {"gitlab_auth_status", "No se pudo leer la credencial de GitLab del almacén seguro."},
  };
  for (const auto& [name, message] : failing_statuses) {
    auto answer = command(name);
    EXPECT_FALSE(answer) << name << " answered " << answer.value().dump();
    if (!answer) {
      EXPECT_EQ(answer.error(), message);
    }
  }
  auto bitbucket = command("bitbucket_auth_status");
  ASSERT_TRUE(bitbucket) << bitbucket.error();
  EXPECT_EQ(bitbucket.value()["error"], "No se pudo leer la credencial de Bitbucket del almacén seguro.");
  EXPECT_TRUE(bitbucket.value()["account"].is_null());

  ASSERT_TRUE(collection_.unlock());
  auto github = credentials::load_stored_github_credential(store());
  ASSERT_TRUE(github && github.value()) << (github ? "not stored" : github.error());
  EXPECT_EQ(*github.value(), kGitHub);
  auto gitlab = credentials::load_stored_gitlab_credential(store());
  ASSERT_TRUE(gitlab && gitlab.value()) << (gitlab ? "not stored" : gitlab.error());
  EXPECT_EQ(*gitlab.value(), kGitLab);
  auto stored_bitbucket = credentials::load_stored_bitbucket_credential(store());
  ASSERT_TRUE(stored_bitbucket && stored_bitbucket.value())
      << (stored_bitbucket ? "not stored" : stored_bitbucket.error());
  EXPECT_EQ(*stored_bitbucket.value(), kBitbucket);

  for (const auto& [name, message] : disconnects) {
    auto answer = command(name);
    EXPECT_TRUE(answer) << name << ": " << answer.error();
  }
  auto gone = credentials::load_stored_github_credential(store());
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone.value());
}

// Several panels asking at once on a locked keyring: every status answers its read failure
// (none waits forever on an unlock another call already asked for), and after the unlock the
// keyring serves them all again.
TEST_F(LockedKeyring, ManyStatusReadsAtOnceAllAnswer) {
  ASSERT_TRUE(credentials::save_github_credential(kGitHub, store()));
  ASSERT_TRUE(credentials::save_gitlab_credential(kGitLab, store()));
  ASSERT_TRUE(credentials::save_bitbucket_credential(kBitbucket, store()));
  ASSERT_TRUE(collection_.lock());

  const std::string names[] = {"github_auth_status", "gitlab_auth_status", "bitbucket_auth_status",
                               "github_auth_status", "gitlab_auth_status", "bitbucket_auth_status"};
  const auto answers = bounded([&names] {
    std::vector<Result<Json>> all;
    HeadlessApp app;
    std::vector<std::optional<Result<Json>>> slots(std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
      app.start(names[i], Json::object(), std::nullopt,
                [&slots, i](Result<Json> r) { slots[i].emplace(std::move(r)); });
    app.run_until([&] { return std::all_of(slots.begin(), slots.end(), [](const auto& s) { return s.has_value(); }); });
    for (auto& slot : slots) all.push_back(std::move(*slot));
    return all;
  });
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const Result<Json>& answer = answers[i];
    if (names[i] == "bitbucket_auth_status") {
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(answer.value()["error"], "No se pudo leer la credencial de Bitbucket del almacén seguro.");
    } else {
      EXPECT_FALSE(answer) << answer.value().dump();
    }
  }

  ASSERT_TRUE(collection_.unlock());
  auto github = credentials::load_stored_github_credential(store());
  EXPECT_TRUE(github && github.value()) << (github ? "not stored" : github.error());
  auto gitlab = credentials::load_stored_gitlab_credential(store());
  EXPECT_TRUE(gitlab && gitlab.value()) << (gitlab ? "not stored" : gitlab.error());
  auto bitbucket = credentials::load_stored_bitbucket_credential(store());
  EXPECT_TRUE(bitbucket && bitbucket.value()) << (bitbucket ? "not stored" : bitbucket.error());
}

// A disconnect waiting on an unlock prompt that nobody answers holds no other command: the
// commands without a repository (which share one queue with the disconnects) and the stop of
// a terminal command answer meanwhile, and so does a status read once the prompt goes, which
// ends every store call waiting on it.
// A command to call while a keyring call waits on the unlock prompt.
struct Call {
  std::string name;
  Json args;
};

bool answered(const std::vector<std::optional<Result<Json>>>& answers) {
  return std::all_of(answers.begin(), answers.end(), [](const auto& answer) { return answer.has_value(); });
}

// Starts every call, its answer going to the same place in `answers` (sized as `calls`), and
// runs the application until all have answered, within a bound that only a failure reaches:
// the calls answer in milliseconds.
void answer_all(HeadlessApp& app, const std::vector<Call>& calls, std::vector<std::optional<Result<Json>>>& answers) {
  for (std::size_t i = 0; i < calls.size(); ++i)
    app.start(calls[i].name, calls[i].args, std::nullopt,
              [&answers, i](Result<Json> r) { answers[i].emplace(std::move(r)); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  app.run_until([&] { return answered(answers) || std::chrono::steady_clock::now() > deadline; });
}

TEST_F(LockedKeyring, AStoreCallWaitingOnTheUnlockPromptHoldsNoOtherCommand) {
  ASSERT_TRUE(credentials::save_github_credential(kGitHub, store()));
  ASSERT_TRUE(credentials::save_gitlab_credential(kGitLab, store()));
  ASSERT_TRUE(collection_.lock());
  SilentPrompter prompter;
  if (auto reason = prompter.start()) GTEST_SKIP() << *reason;

  wstest::DataHome data;
  gittest::TempDir dir;
  const std::string global = dir / "hostile.gitconfig";
  std::ofstream(global) << "[core]\n\teditor = sleep 300\n\tpager = sleep 300\n[color]\n\tui = always\n"
                           "[user]\n\tuseConfigOnly = true\n";
  desktoptest::ScopedEnv hostile("GIT_CONFIG_GLOBAL", global);
  const std::string folder = dir / "proyecto";
  std::filesystem::create_directories(folder);

  const std::vector<Call> others = {
      {"interrupt_terminal_command", {{"sessionId", "terminal-7"}}},
      {"remember_repository", {{"path", folder}, {"name", "proyecto"}}},
      {"save_global_commit_identity", {{"name", "Ana"}, {"email", "ana@example.com"}}},
  };
  struct Seen {
    bool prompted = false;
    bool disconnect_waited = false;  // still waiting when every other call had answered
    std::vector<std::optional<Result<Json>>> others;
    std::optional<Result<Json>> disconnect, status;
  };
  const Seen seen = bounded([&] {
    Seen out;
    out.others.resize(others.size());
    HeadlessApp app;
    app.start("github_disconnect", Json::object(), std::nullopt,
              [&out](Result<Json> r) { out.disconnect.emplace(std::move(r)); });
    app.run_until([&] { return prompter.prompted() || out.disconnect.has_value(); });
    out.prompted = prompter.prompted();
    app.start("gitlab_auth_status", Json::object(), std::nullopt,
              [&out](Result<Json> r) { out.status.emplace(std::move(r)); });
    answer_all(app, others, out.others);
    const auto all_answered = [&] { return answered(out.others); };
    out.disconnect_waited = all_answered() && !out.disconnect.has_value();
    prompter.close();
    app.run_until([&] { return all_answered() && out.disconnect.has_value() && out.status.has_value(); });
    return out;
  });

  ASSERT_TRUE(seen.prompted) << "the disconnect never asked for the unlock";
  EXPECT_TRUE(seen.disconnect_waited) << "the other calls waited for the disconnect";
  for (std::size_t i = 0; i < others.size(); ++i) {
    SCOPED_TRACE(others[i].name);
    ASSERT_TRUE(seen.others[i]);
    EXPECT_TRUE(*seen.others[i]) << seen.others[i]->error();
  }
  EXPECT_NE(wstest::read_file(data.file("repositories.json")).find(folder), std::string::npos);
  EXPECT_NE(wstest::read_file(global).find("ana@example.com"), std::string::npos);
  // The prompt went unanswered: the keyring stayed locked and kept the sign-ins.
  ASSERT_FALSE(*seen.disconnect);
  EXPECT_EQ(seen.disconnect->error(), "No se pudo quitar la sesión de GitHub del almacén seguro del sistema.");
  ASSERT_FALSE(*seen.status);
  EXPECT_EQ(seen.status->error(), "No se pudo leer la credencial de GitLab del almacén seguro.");
  ASSERT_TRUE(collection_.unlock());
  auto github = credentials::load_stored_github_credential(store());
  ASSERT_TRUE(github && github.value()) << (github ? "not stored" : github.error());
  EXPECT_EQ(*github.value(), kGitHub);
}

// A sign-in completion storing while the unlock prompt waits holds the provider's lock (saves
// and deletes of one provider never interleave): a disconnect that comes meanwhile waits for
// it out of the shared queue, so the commands without a repository behind the disconnect,
// a cancel of the sign-in flow among them, answer at once. The disconnect then runs after the
// store, as the order of saves and deletes wants.
TEST_F(LockedKeyring, ADisconnectBehindAStoringCompletionHoldsNoOtherCommand) {
  ASSERT_TRUE(credentials::save_github_credential(kGitHub, store()));
  ASSERT_TRUE(collection_.lock());
  SilentPrompter prompter;
  if (auto reason = prompter.start()) GTEST_SKIP() << *reason;

  wstest::DataHome data;
  gittest::TempDir dir;
  const std::string folder = dir / "proyecto";
  std::filesystem::create_directories(folder);
  // GitHub's account lookup, answered by a server of the test's own.
  testsupport::LoopbackHttpServer github_api([](const testsupport::HttpRequest&) {
    return testsupport::HttpReply{200, R"({"id":1,"login":"ana"})", {}};
  });
  github::GitHubApi api;
  api.root = github_api.origin() + "/";
  oauth_broker::FlowBroker broker;
  broker.start = [](oauth_broker::OAuthProvider) -> Result<oauth_broker::OAuthFlowStart> {
    return oauth_broker::OAuthFlowStart{"broker-1", "secret-1", "https://github.com/login/oauth/authorize", 900, 5};
  };
  broker.poll = [](oauth_broker::OAuthProvider, std::string_view,
                   std::string_view) -> Result<oauth_broker::OAuthPollOutcome> {
    return oauth_broker::OAuthPollOutcome{
        oauth_broker::OAuthTokens{"gho_new", std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
  };

  const std::vector<Call> others = {
      {"remember_repository", {{"path", folder}, {"name", "proyecto"}}},
      {"github_auth_cancel", {{"flowId", "flow-1"}}},
  };
  struct Seen {
    bool prompted = false;
    bool others_answered = false;    // while the prompt waited
    bool disconnect_waited = false;  // still waiting when every other call had answered
    std::vector<std::optional<Result<Json>>> others;
    std::optional<Result<Json>> disconnect, completion;
  };
  const Seen seen = bounded([&] {
    Seen out;
    out.others.resize(others.size());
    HeadlessApp app;
    GitHubAuthState& flow = *app.states().find<GitHubAuthState>();
    if (!github::begin_github_sign_in(flow, "flow-1", broker)) return out;
    // The completion runs as a poll that has left the queue: its store waits on the prompt.
    std::atomic<bool> completed = false;
    std::thread completion([&] {
      out.completion.emplace(github::poll_github_sign_in(flow, api, "flow-1", broker));
      completed = true;
    });
    app.run_until([&] { return prompter.prompted() || completed.load(); });
    out.prompted = prompter.prompted();
    app.start("github_disconnect", Json::object(), std::nullopt,
              [&out](Result<Json> r) { out.disconnect.emplace(std::move(r)); });
    answer_all(app, others, out.others);
    const auto all_answered = [&] { return answered(out.others); };
    out.others_answered = all_answered();
    out.disconnect_waited = all_answered() && !out.disconnect.has_value();
    prompter.close();
    app.run_until([&] { return all_answered() && out.disconnect.has_value() && completed.load(); });
    completion.join();
    return out;
  });

  ASSERT_TRUE(seen.prompted) << "the completion never asked for the unlock";
  EXPECT_TRUE(seen.others_answered) << "the other calls waited for the disconnect";
  for (std::size_t i = 0; i < others.size(); ++i) {
    SCOPED_TRACE(others[i].name);
    ASSERT_TRUE(seen.others[i]) << "waited for the disconnect";
    EXPECT_TRUE(*seen.others[i]) << seen.others[i]->error();
  }
  EXPECT_TRUE(seen.disconnect_waited) << "the disconnect did not wait for the store it comes after";
  EXPECT_NE(wstest::read_file(data.file("repositories.json")).find(folder), std::string::npos);
  // The prompt went unanswered: the store and then the disconnect failed, and the keyring kept
  // the sign-in it had.
  ASSERT_TRUE(seen.completion && !*seen.completion);
  EXPECT_EQ(seen.completion->error(),
            "GitHub autorizó la cuenta, pero el sistema no pudo guardar la sesión de forma segura.");
  ASSERT_TRUE(seen.disconnect && !*seen.disconnect);
  EXPECT_EQ(seen.disconnect->error(), "No se pudo quitar la sesión de GitHub del almacén seguro del sistema.");
  ASSERT_TRUE(collection_.unlock());
  auto github = credentials::load_stored_github_credential(store());
  ASSERT_TRUE(github && github.value()) << (github ? "not stored" : github.error());
  EXPECT_EQ(*github.value(), kGitHub);
}

}  // namespace
}  // namespace tw::credtest
