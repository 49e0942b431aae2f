// A user with `rerere.enabled` and `rerere.autoUpdate`: Git stops a merge or a rebase on a
// conflict it has seen before with the recorded resolution already staged. The stop waits for
// the user to review it ("ready-to-continue") and is then continued with that resolution; it is
// never undone as if Git had refused the operation.
#include <gtest/gtest.h>

#include "../rebase_operations/rebase_test_support.h"

namespace tw::rerere_test {
namespace {

using namespace gittest;

struct StopCase {
  const char* name;
  const char* start;     // merge_branches or rebase_branches
  const char* source;    // the branch merged or rebased
  const char* target;    // the branch merged into, or the rebase's base
  const char* checkout;  // the workspace's branch while the operation runs
  const char* pending;   // get_pending_merge, get_pending_rebase, or "" for an in-place merge
  const char* resume;    // continue_merge or continue_rebase
  const char* changed;   // the branch that carries the resolution afterwards
};

class RerereStopTest : public rebasetest::RebaseTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  // topic and main (and release, which carries main's side and one more file) conflict in a.txt;
  // Git records the user's resolution of that conflict once, by hand, and the repository then
  // reuses and stages it.
  void record_resolution() {
    commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
    main_before = commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main");
    commit_on("release", {{"r.txt", "r\n"}}, "release");
    git_out(repo, {"config", "rerere.enabled", "true"});
    EXPECT_NE(git_status(repo, {"merge", "--no-edit", "topic"}), 0);
    write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
    git_out(repo, {"add", "a.txt"});
    git_out(repo, {"commit", "-q", "--no-edit"});
    git_out(repo, {"reset", "-q", "--hard", main_before});
    git_out(repo, {"config", "rerere.autoUpdate", "true"});
  }

  std::string main_before;
};

TEST_P(RerereStopTest, AResolutionRerereStagedWaitsForTheUser) {
  const StopCase& c = GetParam();
  record_resolution();
  git_out(repo, {"checkout", "-q", c.checkout});
  const std::string before = tip(c.changed);
  Json start = std::string(c.start) == "merge_branches" ? args(c.source, c.target) : rebase_args(c.source, c.target);

  auto stopped = app.call(c.start, start);
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_EQ(stopped.value()["status"], "ready-to-continue") << stopped.value().dump();
  EXPECT_EQ(tip(c.changed), before);
  if (std::string(c.start) == "merge_branches") {
    const std::string output = stopped.value()["output"];
    EXPECT_NE(output.find("CONFLICT (content): Merge conflict in a.txt"), std::string::npos) << output;
    EXPECT_NE(output.find("Staged 'a.txt' using previous resolution."), std::string::npos) << output;
  }
  if (*c.pending != '\0') {
    auto pending = app.call(c.pending, Json{{"repoPath", repo}});
    ASSERT_TRUE(pending) << pending.error();
    EXPECT_EQ(pending.value()["status"], "ready-to-continue") << pending.value().dump();
  }

  auto resumed = app.call(c.resume, repo_args());
  ASSERT_TRUE(resumed) << resumed.error();
  EXPECT_EQ(resumed.value()["status"], "completed") << resumed.value().dump();
  EXPECT_EQ(git_out(repo, {"show", "refs/heads/" + std::string(c.changed) + ":a.txt"}), "one\nBOTH\nthree\n");
  EXPECT_NE(tip(c.changed), before);
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
}

INSTANTIATE_TEST_SUITE_P(Stops, RerereStopTest,
                         ::testing::Values(StopCase{"MergeInPlace", "merge_branches", "topic", "main", "main", "",
                                                    "continue_merge", "main"},
                                           StopCase{"IsolatedMerge", "merge_branches", "topic", "release", "main",
                                                    "get_pending_merge", "continue_merge", "release"},
                                           StopCase{"RebaseInPlace", "rebase_branches", "topic", "main", "topic",
                                                    "get_pending_rebase", "continue_rebase", "topic"},
                                           StopCase{"IsolatedRebase", "rebase_branches", "topic", "main", "main",
                                                    "get_pending_rebase", "continue_rebase", "topic"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::rerere_test
