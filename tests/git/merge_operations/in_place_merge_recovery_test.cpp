// A merge into the workspace's branch left behind by a killed application while Git ran one of
// the merge's hooks: whatever Git managed before it ended, a continue or an abort gets the user
// out with one merge commit at most, and never reports as undone a merge that stays.
#include <gtest/gtest.h>

#include "killed_run_support.h"
#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

enum class Ending { Abort, Continue };

struct KilledCase {
  const char* name;
  const char* hook;  // the Git hook that holds Git when the application is killed
  bool with_git;     // Git killed too, rather than let go to finish by itself
  Ending ending;
  bool committed;  // Git wrote the merge commit before it ended, whatever it printed
};

class KilledInPlaceMergeTest : public MergeTest, public ::testing::WithParamInterface<KilledCase> {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }

  bool merging() { return git_status(repo, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}) == 0; }
  std::string parents(const std::string& rev) { return trimmed(git_out(repo, {"log", "-1", "--format=%P", rev})); }

  std::string hooks = dir / "hooks";
};

TEST_P(KilledInPlaceMergeTest, OneMergeCommitAtMostAndAnHonestAnswer) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const KilledCase& c = GetParam();
  const std::string topic = commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  const std::string main_before = commit_files(repo, {{"m.txt", "m\n"}}, "main moves");
  write_file(repo + "/untracked.txt", "mine\n");
  HeldHook hook(hooks, c.hook, dir / "marks");
  hook.arm();

  const pid_t runner = start_invoke_group("merge_branches", args("topic", "main").dump());
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(kill_application(runner, hook, c.with_git));
  // A Git let go either ends the merge or dies once it writes to the application that is gone;
  // both leave the same commit behind.
  const bool left_merging = merging();
  const bool was_committed = tip("main") != main_before;
  ASSERT_EQ(was_committed, c.committed);
  if (!c.with_git) {
    ASSERT_TRUE(was_committed);
  }

  const Json repo_arg = {{"repoPath", repo}, {"operationId", nullptr}};
  const Json answer =
      Json::parse(invoke(c.ending == Ending::Abort ? "abort_merge" : "continue_merge", repo_arg.dump()));

  if (!left_merging) {
    EXPECT_TRUE(answer.contains("error")) << answer.dump();
  } else if (c.committed) {
    // The merge was already made: it is recognised, its leftover state cleared, and said so.
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    EXPECT_EQ(answer["ok"]["status"], "completed") << answer.dump();
    EXPECT_NE(answer["ok"]["output"].get<std::string>().find("ya estaba confirmado"), std::string::npos)
        << answer.dump();
  } else {
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    EXPECT_EQ(answer["ok"]["status"], c.ending == Ending::Abort ? "aborted" : "completed") << answer.dump();
  }
  EXPECT_FALSE(merging());
  if (c.committed || c.ending == Ending::Continue) {
    EXPECT_EQ(parents("refs/heads/main"), main_before + " " + topic);
    EXPECT_EQ(git_out(repo, {"show", "refs/heads/main:t.txt"}), "t\n");
  } else {
    EXPECT_EQ(tip("main"), main_before);
  }
  EXPECT_EQ(tip("topic"), topic);
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "?? untracked.txt\n");
  EXPECT_EQ(read_file(repo + "/untracked.txt"), "mine\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kills, KilledInPlaceMergeTest,
    ::testing::Values(KilledCase{"KilledAfterTheCommitThenContinue", "post-merge", true, Ending::Continue, true},
                      KilledCase{"KilledAfterTheCommitThenAbort", "post-merge", true, Ending::Abort, true},
                      KilledCase{"LetGoDuringTheMessageHookThenContinue", "commit-msg", false, Ending::Continue, true},
                      KilledCase{"LetGoDuringTheMessageHookThenAbort", "commit-msg", false, Ending::Abort, true},
                      KilledCase{"KilledBeforeTheCommitThenContinue", "commit-msg", true, Ending::Continue, false},
                      KilledCase{"KilledBeforeTheCommitThenAbort", "commit-msg", true, Ending::Abort, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::mergetest
