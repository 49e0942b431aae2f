// A network command waiting on a remote that never answers keeps no local write of its
// repository waiting: staging, branching and tagging answer while it hangs, and the held
// command still answers once the remote lets go.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "../git/git_test_support.h"
#include "../support/loopback_http_server.h"
#include "app/headless_app.h"

namespace tw {
namespace {

using namespace tw::gittest;

// An HTTP remote that takes every request and holds it until released, then refuses it.
class SilentRemote {
 public:
  // The handler blocks inside the request: it counts the arrival, then waits. The wait gives up
  // mutex_ while it sleeps, which lets holds_a_request() and release() take it from the test's
  // side.
  SilentRemote()
      : server_([this](const testsupport::HttpRequest&) {
          std::unique_lock lock(mutex_);
          ++held_;
          changed_.notify_all();
          changed_.wait(lock, [this] { return released_; });
          return testsupport::HttpReply{404, "no"};
        }) {}
  // Runs before any member is destroyed, so a handler still waiting is woken even when a failed
  // assertion leaves the test early.
  ~SilentRemote() { release(); }

  std::string url() const { return server_.origin() + "/silent.git"; }
  bool holds_a_request() {
    std::lock_guard lock(mutex_);
    // Arrivals are counted and never taken off, so this stays true after release().
    return held_ > 0;
  }
  void release() {
    std::lock_guard lock(mutex_);
    // Never set back, so a request arriving after the release gets its 404 without waiting.
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int held_ = 0;
  bool released_ = false;
  // Declared last: it is built once the mutex, condition and flags its handler uses exist, and
  // destroyed before they are.
  testsupport::LoopbackHttpServer server_;
};

struct NetworkCase {
  const char* name;
  const char* command;
  // A plain function pointer, so the lambdas capture nothing; the repository's path is passed in
  // because each case makes its own folder.
  Json (*args)(const std::string& repo);
};

TEST(NetworkWriteTurn, LocalWritesAnswerWhileARemoteIsSilent) {
  const NetworkCase cases[] = {
      {"delete_remote_branch", "delete_remote_branch",
       [](const std::string& repo) {
         return Json{{"repoPath", repo}, {"remoteName", "origin"}, {"branchName", "tema"}};
       }},
      {"pull_repository", "pull_repository",
       [](const std::string& repo) {
         return Json{{"repoPath", repo}};
       }},
  };
  for (const NetworkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string repo = dir / "repo";
    init_repo(repo);
    commit_files(repo, {{"a.txt", "a\n"}}, "first");
    SilentRemote remote;
    git_out(repo, {"remote", "add", "origin", remote.url()});
    // These two settings give main its upstream, so a pull without further arguments has a remote
    // branch to ask for.
    git_out(repo, {"config", "branch.main.remote", "origin"});
    git_out(repo, {"config", "branch.main.merge", "refs/heads/main"});
    // Written after the commit, so it is an untracked file for stage_file to add.
    write_file(repo + "/b.txt", "b\n");

    HeadlessApp app;
    std::optional<Result<Json>> held;
    app.start(c.command, c.args(repo), "main", [&](Result<Json> r) { held.emplace(std::move(r)); });
    // Also stops if the command answers early, so a refusal before any request shows its error in
    // the next assertion instead of leaving the test waiting.
    app.run_until([&] { return remote.holds_a_request() || held.has_value(); });
    ASSERT_TRUE(remote.holds_a_request()) << (held && !held->ok() ? held->error() : "answered at once");

    const struct {
      const char* name;
      Json args;
    } writes[] = {
        {"stage_file", Json{{"repoPath", repo}, {"filePath", "b.txt"}, {"markersConfirmed", false}}},
        {"create_branch", Json{{"repoPath", repo}, {"name", "otra"}}},
        {"create_tag", Json{{"repoPath", repo},
                            {"name", "v1"},
                            {"message", ""},
                            {"targetCommitHash", trimmed(git_out(repo, {"rev-parse", "HEAD"}))},
                            {"annotated", false}}},
    };
    // Lives outside the loop because each callback keeps a reference to its slot, and a write that
    // missed its deadline may still answer after the loop is left.
    std::optional<Result<Json>> answers[std::size(writes)];
    std::size_t started = 0;
    for (std::size_t i = 0; i < std::size(writes); ++i, ++started) {
      SCOPED_TRACE(writes[i].name);
      auto& answer = answers[i];
      app.start(writes[i].name, writes[i].args, "main", [&answer](Result<Json> r) { answer.emplace(std::move(r)); });
      // A minute is far beyond what a local write takes, even on a busy machine.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      app.run_until([&] { return answer.has_value() || std::chrono::steady_clock::now() > deadline; });
      if (!answer) {
        ADD_FAILURE() << "the local write waited for the network command";
        // The break skips the loop's own increment, so the write that timed out is counted here.
        // If the first one hangs, started goes from 0 to 1 and the final wait covers answers[0]
        // only.
        ++started;
        break;
      }
      EXPECT_TRUE(answer->ok()) << answer->error();
    }
    // Still no answer from the network command, which proves the writes above finished while it
    // was hanging and not after it.
    EXPECT_FALSE(held.has_value());
    remote.release();
    // Waits for the network command and every write that was started, late ones included, since
    // their callbacks fill variables local to this iteration.
    app.run_until([&] {
      if (!held) return false;
      for (std::size_t i = 0; i < started; ++i)
        if (!answers[i]) return false;
      return true;
    });
    // The released request gets a 404, so the command's answer is a failure; what matters is that
    // it arrives.
    EXPECT_FALSE(held->ok());
  }
}

}  // namespace
}  // namespace tw
