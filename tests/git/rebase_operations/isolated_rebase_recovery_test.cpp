// An isolated rebase left behind by a killed application or by files in its hidden worktree:
// a new process always gets the user out with a pending check, an abort, a continue or a
// cleanup. The hidden worktree, its locks and the record go; the branch can be checked out and
// rebased again; the user's branches and files stay as they were.
#include <gtest/gtest.h>

#include "../merge_operations/killed_run_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

enum class Ending { Abort, Continue, CheckThenCleanup };

class IsolatedRebaseRecoveryTest : public RebaseTest {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }

  // A file of the user's own, written once the test's commits are made.
  void write_user_file() { write_file(repo + "/untracked.txt", "mine\n"); }

  Json ok_of(const std::string& answer) {
    Json parsed = Json::parse(answer);
    EXPECT_TRUE(parsed.contains("ok")) << answer;
    return parsed.contains("ok") ? parsed["ok"] : Json();
  }

  void end_rebase(Ending ending) {
    if (ending == Ending::Abort) ok_of(invoke("abort_rebase", repo_args().dump()));
    if (ending == Ending::Continue) ok_of(invoke("continue_rebase", repo_args().dump()));
    if (ending != Ending::CheckThenCleanup) return;
    Json pending = ok_of(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()));
    if (pending.is_null()) return;
    EXPECT_EQ(pending["status"], "failed") << pending.dump();
    Json args = {{"repoPath", repo}, {"operationId", pending["operationId"]}};
    ok_of(invoke("cleanup_rebase_operation", args.dump()));
  }

  // No record, no hidden worktree, the branch free for a checkout and a new rebase, the user's
  // files untouched.
  void expect_user_out(const std::string& folder) {
    EXPECT_EQ(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()), R"({"ok":null})");
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("rebase-worktrees"), std::string::npos);
    EXPECT_EQ(read_file(repo + "/untracked.txt"), "mine\n");
    EXPECT_EQ(git_status(repo, {"checkout", "-q", "topic"}), 0);
    EXPECT_EQ(git_status(repo, {"checkout", "-q", "main"}), 0);
    fs::remove(repo + "/untracked.txt");
    commit_files(repo, {{"later.txt", "later\n"}}, "later");
    Json preview = ok_of(invoke("preview_rebase", rebase_args("topic", "main").dump()));
    EXPECT_EQ(preview["canRebase"], true) << preview.dump();
    Json rebased = ok_of(invoke("rebase_branches", rebase_args("topic", "main").dump()));
    // The branch's own changes may meet the base's again: either way the rebase runs.
    EXPECT_TRUE(rebased["status"] == "completed" || rebased["status"] == "conflicted") << rebased.dump();
  }

  std::string hooks = dir / "hooks";
};

struct KilledCase {
  const char* name;
  Ending ending;
};

class KilledIsolatedRebaseTest : public IsolatedRebaseRecoveryTest, public ::testing::WithParamInterface<KilledCase> {};

// Killed with Git inside `git worktree add`, which keeps its worktree locked.
TEST_P(KilledIsolatedRebaseTest, ANewProcessGetsTheUserOut) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::string topic = commits_on("topic", {"A", "B"}).back();
  const std::string main_before = commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  write_user_file();
  mergetest::HeldHook hook(hooks, "post-checkout", dir / "marks");
  hook.arm();

  const pid_t runner = mergetest::start_invoke_group("rebase_branches", rebase_args("topic", "main").dump());
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(mergetest::kill_application(runner, hook, true));
  auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  const std::string folder = records[0].temporary_worktree_path.value_or("");
  git_status(repo, {"worktree", "lock", "--reason", "initializing", folder});

  end_rebase(GetParam().ending);

  EXPECT_EQ(tip("topic"), topic);
  EXPECT_EQ(tip("main"), main_before);
  expect_user_out(folder);
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledIsolatedRebaseTest,
                         ::testing::Values(KilledCase{"WorktreeAddKilledThenCleanup", Ending::CheckThenCleanup},
                                           KilledCase{"WorktreeAddKilledThenAbort", Ending::Abort}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LeftoverCase {
  const char* name;
  const char* file;  // a path inside the worktree, or in its Git folder with "git:"
  Ending ending;
  bool rebased;
};

class LeftoverIsolatedRebaseTest : public IsolatedRebaseRecoveryTest,
                                   public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverIsolatedRebaseTest, TheLeftoverNeverLocksTheRebase) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const LeftoverCase& c = GetParam();
  commit_files(repo, {{"base.txt", "base\n"}}, "base");
  const std::string topic = commit_on("topic", {{"base.txt", "topic\n"}}, "topic");
  const std::string main_before = commit_files(repo, {{"base.txt", "main\n"}}, "main");
  write_user_file();
  Json started = ok_of(invoke("rebase_branches", rebase_args("topic", "main").dump()));
  ASSERT_EQ(started["status"], "conflicted") << started.dump();
  const std::string folder = started["operation"]["temporaryWorktreePath"];
  write_file(folder + "/base.txt", "resolved\n");
  git_out(folder, {"add", "base.txt"});
  mergetest::leave_leftover(folder, c.file);

  end_rebase(c.ending);

  if (c.rebased) {
    EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "refs/heads/topic~1"})), main_before);
    EXPECT_EQ(git_out(repo, {"show", "refs/heads/topic:base.txt"}), "resolved\n");
  } else {
    EXPECT_EQ(tip("topic"), topic);
  }
  expect_user_out(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, LeftoverIsolatedRebaseTest,
    ::testing::Values(LeftoverCase{"EditorBackupThenContinue", "base.txt.orig", Ending::Continue, true},
                      LeftoverCase{"EditorBackupThenAbort", "base.txt.orig", Ending::Abort, false},
                      LeftoverCase{"StaleIndexLockThenAbort", "git:index.lock", Ending::Abort, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::rebasetest
