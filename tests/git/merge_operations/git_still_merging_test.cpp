// An isolated merge whose application was killed while its Git commits the merge (held in the
// post-commit hook, as a slow hook holds it): a new process reopened at once finds the merge
// waiting for that Git, and continue, abort and cleanup refuse with kind Locked and leave the
// worktree and the record alone. Once Git has ended, the pending check finds the merge in its
// target branch and cleans up. The same holds for a merge in the workspace whose commit Git has
// written but whose post-commit hook still runs: the way out refuses as Locked, not as if no
// merge were pending, until that Git ends.
#include <gtest/gtest.h>

#include "../rebase_operations/killed_rebase_support.h"
#include "git/merge_operations/merge_store.h"
#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

class GitStillMergingTest : public MergeTest {};

TEST_F(GitStillMergingTest, NothingStartsGitUntilTheKilledApplicationsGitEnds) {
  if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::string hooks = dir / "hooks";
  git_out(repo, {"config", "core.hooksPath", hooks});
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
  commit_on("release", {{"a.txt", "one\nRELEASE\nthree\n"}}, "release");
  const std::string release_before = tip("release");
  auto started = app.call("merge_branches", args("topic", "release"));
  ASSERT_TRUE(started) << started.error();
  ASSERT_EQ(started.value()["status"], "conflicted") << started.value().dump();
  const std::string folder = started.value()["operation"]["temporaryWorktreePath"];
  const std::string id = started.value()["operation"]["operationId"];
  write_file(folder + "/a.txt", "one\nBOTH\nthree\n");
  git_out(folder, {"add", "a.txt"});

  rebasetest::CountedHook hook(hooks, "post-commit", dir / "marks");
  hook.arm();
  const pid_t runner =
      gittest::start_invoke_group("continue_merge", Json{{"repoPath", repo}, {"operationId", id}}.dump());
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(rebasetest::kill_runner(runner));

  auto before = git::merges::load_merge_operations(data_dir);
  ASSERT_TRUE(before) << before.error();
  auto pending = app.call("get_pending_merge", Json{{"repoPath", repo}});
  ASSERT_TRUE(pending) << pending.error();
  EXPECT_EQ(pending.value()["status"], "waiting") << pending.value().dump();
  EXPECT_EQ(pending.value()["failureDetail"],
            "Git todavía está trabajando en este merge. Espera a que termine; después podrás continuarlo o "
            "abortarlo.");
  for (const char* name : {"continue_merge", "abort_merge", "cleanup_merge_operation"}) {
    auto refused = app.call(name, Json{{"repoPath", repo}, {"operationId", id}});
    ASSERT_FALSE(refused) << name << ": " << refused.value().dump();
    EXPECT_EQ(refused.error_kind(), ErrKind::Locked) << name << ": " << refused.error();
  }
  auto after = git::merges::load_merge_operations(data_dir);
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ(after.value(), before.value());
  EXPECT_TRUE(fs::exists(folder));

  hook.let_go();
  ASSERT_TRUE(hook.wait_git_gone());
  auto settled = app.call("get_pending_merge", Json{{"repoPath", repo}});
  ASSERT_TRUE(settled) << settled.error();
  EXPECT_TRUE(settled.value().is_null()) << settled.value().dump();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "release^1"})), release_before);
  EXPECT_EQ(git_out(repo, {"show", "release:a.txt"}), "one\nBOTH\nthree\n");
}

TEST_F(GitStillMergingTest, AWorkspaceMergeGitStillCommitsRefusesAsLocked) {
  if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::string hooks = dir / "hooks";
  git_out(repo, {"config", "core.hooksPath", hooks});
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
  commit_on("release", {{"a.txt", "one\nRELEASE\nthree\n"}}, "release");
  git_out(repo, {"checkout", "-q", "release"});
  const std::string release_before = tip("release");
  auto started = app.call("merge_branches", args("topic", "release"));
  ASSERT_TRUE(started) << started.error();
  ASSERT_EQ(started.value()["status"], "conflicted") << started.value().dump();
  write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
  git_out(repo, {"add", "a.txt"});

  // Held after Git wrote the merge commit and took its merge state away.
  rebasetest::CountedHook hook(hooks, "post-commit", dir / "marks");
  hook.arm();
  const pid_t runner = gittest::start_invoke_group("continue_merge", Json{{"repoPath", repo}}.dump());
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(rebasetest::kill_runner(runner));

  const std::string head = tip("release");
  for (const char* name : {"continue_merge", "abort_merge"}) {
    auto refused = app.call(name, Json{{"repoPath", repo}});
    ASSERT_FALSE(refused) << name << ": " << refused.value().dump();
    EXPECT_EQ(refused.error_kind(), ErrKind::Locked) << name << ": " << refused.error();
  }
  EXPECT_EQ(tip("release"), head);

  hook.let_go();
  ASSERT_TRUE(hook.wait_git_gone());
  EXPECT_FALSE(fs::exists(repo + "/.git/MERGE_HEAD"));
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "release^1"})), release_before);
  EXPECT_EQ(git_out(repo, {"show", "release:a.txt"}), "one\nBOTH\nthree\n");
}

}  // namespace
}  // namespace tw::mergetest
