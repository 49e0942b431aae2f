// The pull-request commands with a GitHub sign-in stored in a real (private) keyring: the
// stored token is what GitHub receives, and without a sign-in the commands say so before any
// request. Runs under dbus-run-session with an unlocked keyring; skipped elsewhere.
#include <gtest/gtest.h>

#include "../../credentials/keyring_fixture.h"
#include "../../support/loopback_http_server.h"
#include "app/headless_app.h"
#include "credentials/stored_sign_ins.h"
#include "github/pull_requests/pull_request_commands.h"
#include "sample_answers.h"

namespace tw::credtest {
namespace {

using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

// Runs the pull-request commands against a loopback HTTP server while the credential lookup uses
// the system's secret store. The first test saves a sign-in, queues each reply just before the
// call that receives it, and then reads the recorded requests. The second saves nothing and calls
// the same commands by name through HeadlessApp, expecting each one to fail with the message that
// asks to connect.
class PullRequestKeyring : public KeyringTest {
 protected:
  // Each call builds a new GitHubApi and changes only its root. The root ends in a slash, and the
  // recorded target below starts with exactly one.
  github::GitHubApi api() const {
    github::GitHubApi api;  // the system's secret store and clock
    api.root = server_.origin() + "/";
    return api;
  }
  LoopbackHttpServer server_;
};

TEST_F(PullRequestKeyring, TheStoredTokenIsSentAndTheAnswerRead) {
  ASSERT_TRUE(credentials::save_github_credential({"gho_from_keyring", "ghr_refresh", std::nullopt, std::nullopt}));
  server_.reply_with(HttpReply{200, Json::array({github::samples::pull_request(5)}).dump(), {}});
  auto listed = github::list_pull_requests(api(), "ana", "demo", "closed");
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0]["number"], 5);

  server_.reply_with(HttpReply{201, github::samples::pull_request(6).dump(), {}});
  auto created = github::create_pull_request(api(), {"ana", "demo", "feature/6", "main", "Seis", "", false});
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created.value()["number"], 6);

  // The count must be checked before requests[0] is read. Exactly two also means that neither
  // command sent this server an extra request.
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) EXPECT_EQ(request.headers.at("authorization"), "Bearer gho_from_keyring");
  EXPECT_EQ(requests[0].target, "/repos/ana/demo/pulls?state=closed&sort=updated&direction=desc&per_page=50");
}

TEST_F(PullRequestKeyring, WithoutAStoredSignInTheRowsAskToConnect) {
  // Forty hexadecimal digits pass the commit check, so the check-run row can fail only at the
  // sign-in. The other rows carry valid arguments for the same reason.
  const std::string sha(40, 'b');
  const std::pair<const char*, Json> cases[] = {
      {"github_get_pull_request", {{"owner", "ana"}, {"repository", "demo"}, {"pullNumber", 1}}},
      {"github_list_pull_requests", {{"owner", "ana"}, {"repository", "demo"}, {"state", "open"}}},
      {"github_list_issue_comments", {{"owner", "ana"}, {"repository", "demo"}, {"pullNumber", 1}}},
      {"github_list_review_comments", {{"owner", "ana"}, {"repository", "demo"}, {"pullNumber", 1}}},
      {"github_list_check_runs", {{"owner", "ana"}, {"repository", "demo"}, {"commitSha", sha}}},
  };
  HeadlessApp app;
  for (const auto& [name, args] : cases) {
    auto answer = app.call(name, args);
    ASSERT_FALSE(answer.ok()) << name;
    EXPECT_EQ(answer.error(), "Conecta tu cuenta de GitHub antes de continuar.") << name;
  }
  // Creation has its own wording. The branches differ and the title is not empty, so no argument
  // check can answer first.
  auto created = app.call("github_create_pull_request", {{"owner", "ana"},
                                                         {"repository", "demo"},
                                                         {"headBranch", "x"},
                                                         {"baseBranch", "main"},
                                                         {"title", "T"},
                                                         {"body", ""},
                                                         {"draft", false}});
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error(), "Conecta tu cuenta de GitHub antes de crear el Pull Request.");
}

}  // namespace
}  // namespace tw::credtest
