// An isolated merge left behind by a killed application or by files in its hidden worktree:
// a new process always gets the user out with a pending check, an abort, a continue or a
// cleanup. The hidden worktree, its locks and the record go; the target branch can be checked
// out and merged into again; the user's branches and files stay as they were.
#include <gtest/gtest.h>

#include "git/merge_operations/merge_store.h"
#include "killed_run_support.h"
#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

enum class Ending { Abort, Continue, CheckThenCleanup };

struct KilledCase {
  const char* name;
  const char* hook;    // the Git hook that holds Git when the application is killed
  bool with_git;       // Git killed too, rather than left to finish by itself
  bool lock_worktree;  // the worktree also keeps the lock a killed `git worktree add` leaves
  Ending ending;
  bool merged;  // the target branch holds the merge afterwards
};

class IsolatedMergeRecoveryTest : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }

  // A file of the user's own, written once the test's commits are made.
  void write_user_file() { write_file(repo + "/untracked.txt", "mine\n"); }

  Json repo_arg() const { return Json{{"repoPath", repo}}; }

  Json ok_of(const std::string& answer) {
    Json parsed = Json::parse(answer);
    EXPECT_TRUE(parsed.contains("ok")) << answer;
    return parsed.contains("ok") ? parsed["ok"] : Json();
  }

  // Ends the pending merge the way the case says; every step must answer without an error.
  void end_merge(Ending ending) {
    if (ending == Ending::Abort) ok_of(invoke("abort_merge", repo_arg().dump()));
    if (ending == Ending::Continue) ok_of(invoke("continue_merge", repo_arg().dump()));
    if (ending != Ending::CheckThenCleanup) return;
    Json pending = ok_of(invoke("get_pending_merge", repo_arg().dump()));
    if (pending.is_null()) return;
    EXPECT_EQ(pending["status"], "failed") << pending.dump();
    Json args = {{"repoPath", repo}, {"operationId", pending["operationId"]}};
    ok_of(invoke("cleanup_merge_operation", args.dump()));
  }

  // The user is out: no record, no hidden worktree, the target branch free for a checkout and
  // a new merge, the user's own branch and files untouched.
  void expect_user_out(const std::string& folder) {
    EXPECT_EQ(invoke("get_pending_merge", repo_arg().dump()), R"({"ok":null})");
    auto left = git::merges::load_merge_operations(data_dir);
    ASSERT_TRUE(left) << left.error();
    EXPECT_TRUE(left.value().empty());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("merge-worktrees"), std::string::npos);
    EXPECT_EQ(read_file(repo + "/untracked.txt"), "mine\n");
    EXPECT_EQ(git_status(repo, {"checkout", "-q", "release"}), 0);
    EXPECT_EQ(git_status(repo, {"checkout", "-q", "main"}), 0);
    fs::remove(repo + "/untracked.txt");
    commit_on("later", {{"later.txt", "later\n"}}, "later");
    Json merged = ok_of(invoke("merge_branches", args("later", "release").dump()));
    EXPECT_EQ(merged["status"], "completed") << merged.dump();
    EXPECT_EQ(git_out(repo, {"show", "refs/heads/release:later.txt"}), "later\n");
  }

  std::string hooks = dir / "hooks";
};

class KilledIsolatedMergeTest : public IsolatedMergeRecoveryTest, public ::testing::WithParamInterface<KilledCase> {};

TEST_P(KilledIsolatedMergeTest, ANewProcessGetsTheUserOut) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const KilledCase& c = GetParam();
  const std::string topic = commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  const std::string release_before = commit_on("release", {{"r.txt", "r\n"}}, "release");
  const std::string main_before = tip("main");
  write_user_file();
  HeldHook hook(hooks, c.hook, dir / "marks");
  hook.arm();

  const pid_t runner = start_invoke_group("merge_branches", args("topic", "release").dump());
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(kill_application(runner, hook, c.with_git));
  auto records = git::merges::load_merge_operations(data_dir);
  ASSERT_TRUE(records) << records.error();
  ASSERT_EQ(records.value().size(), 1u);
  const std::string folder = records.value()[0].temporary_worktree_path.value_or("");
  if (c.lock_worktree) git_status(repo, {"worktree", "lock", "--reason", "initializing", folder});

  end_merge(c.ending);

  if (c.merged) {
    EXPECT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%P", "refs/heads/release"})), release_before + " " + topic);
  } else {
    EXPECT_EQ(tip("release"), release_before);
  }
  EXPECT_EQ(tip("topic"), topic);
  EXPECT_EQ(tip("main"), main_before);
  expect_user_out(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, KilledIsolatedMergeTest,
    ::testing::Values(
        KilledCase{"GitFinishesTheMergeThenAbort", "pre-merge-commit", false, false, Ending::Abort, true},
        KilledCase{"GitFinishesTheMergeThenContinue", "pre-merge-commit", false, false, Ending::Continue, true},
        KilledCase{"GitFinishesTheMergeThenCheck", "pre-merge-commit", false, false, Ending::CheckThenCleanup, true},
        KilledCase{"GitKilledBeforeTheCommitThenCleanup", "pre-merge-commit", true, false, Ending::CheckThenCleanup,
                   false},
        KilledCase{"GitKilledBeforeTheCommitThenAbort", "pre-merge-commit", true, false, Ending::Abort, false},
        KilledCase{"WorktreeAddKilledThenCleanup", "post-checkout", true, true, Ending::CheckThenCleanup, false},
        KilledCase{"WorktreeAddKilledThenAbort", "post-checkout", true, true, Ending::Abort, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A merge stopped on conflicts, resolved in its hidden worktree, where something else was left.
struct LeftoverCase {
  const char* name;
  const char* file;  // a path inside the worktree ("" for none), or in its Git folder with "git:"
  Ending ending;
  bool merged;
};

class LeftoverIsolatedMergeTest : public IsolatedMergeRecoveryTest,
                                  public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverIsolatedMergeTest, TheLeftoverNeverLocksTheMerge) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const LeftoverCase& c = GetParam();
  commit_files(repo, {{"base.txt", "base\n"}}, "base");
  commit_on("topic", {{"base.txt", "topic\n"}}, "topic");
  const std::string release_before = commit_on("release", {{"base.txt", "release\n"}}, "release");
  write_user_file();
  Json started = ok_of(invoke("merge_branches", args("topic", "release").dump()));
  ASSERT_EQ(started["status"], "conflicted") << started.dump();
  const std::string folder = started["operation"]["temporaryWorktreePath"];
  write_file(folder + "/base.txt", "resolved\n");
  git_out(folder, {"add", "base.txt"});
  leave_leftover(folder, c.file);

  end_merge(c.ending);

  if (c.merged)
    EXPECT_EQ(git_out(repo, {"show", "refs/heads/release:base.txt"}), "resolved\n");
  else
    EXPECT_EQ(tip("release"), release_before);
  expect_user_out(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, LeftoverIsolatedMergeTest,
    ::testing::Values(LeftoverCase{"EditorBackupThenContinue", "base.txt.orig", Ending::Continue, true},
                      LeftoverCase{"EditorBackupThenAbort", "base.txt.orig", Ending::Abort, false},
                      LeftoverCase{"StaleIndexLockThenAbort", "git:index.lock", Ending::Abort, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::mergetest
