// An isolated merge or rebase whose application was killed while Git still creates its temporary
// worktree (`git worktree add`, run in the repository, held in its post-checkout hook as a slow
// hook holds it): a new process reopened at once finds the operation waiting for that Git, and
// every way out refuses with kind Locked and leaves the worktree alone, so that no second Git
// works on it. Once Git has ended, the way out the window offers leaves no worktree and no record
// behind, and the branch as it was.
#include <gtest/gtest.h>

#include "../rebase_operations/killed_rebase_support.h"
#include "../rebase_operations/rebase_test_support.h"

namespace tw::rebasetest {
namespace {

struct AddCase {
  const char* name;
  const char* start;   // the command that creates the worktree
  const char* kind;    // "merge" or "rebase"
  const char* branch;  // the branch the operation rewrites
  std::vector<const char*> ways_out;
};

class WorktreeBeingAddedTest : public RebaseTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(WorktreeBeingAddedTest, NothingTouchesTheWorktreeUntilGitHasMadeIt) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const AddCase& c = GetParam();
  const std::string hooks = dir / "hooks";
  git_out(repo, {"config", "core.hooksPath", hooks});
  commit_on("topic", {{"t.txt", "topic\n"}}, "topic");
  commit_files(repo, {{"m.txt", "main\n"}}, "main moves");
  git_out(repo, {"checkout", "-q", "-b", "elsewhere"});
  const std::string before = tip(c.branch);
  const Json start = std::string(c.kind) == "merge" ? args("topic", "main") : rebase_args("topic", "main");

  CountedHook hook(hooks, "post-checkout", dir / "marks");
  hook.arm();
  const pid_t runner = start_invoke_group(c.start, start.dump());
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(kill_runner(runner));

  const std::string pending_name = std::string("get_pending_") + c.kind;
  auto pending = app.call(pending_name, Json{{"repoPath", repo}});
  ASSERT_TRUE(pending) << pending.error();
  ASSERT_TRUE(pending.value().is_object()) << pending.value().dump();
  EXPECT_EQ(pending.value()["status"], "waiting") << pending.value().dump();
  const Json id = pending.value()["operationId"];
  const std::string folder = pending.value()["temporaryWorktreePath"];
  for (const char* name : c.ways_out) {
    auto refused = app.call(name, repo_args(id));
    ASSERT_FALSE(refused) << name << ": " << refused.value().dump();
    EXPECT_EQ(refused.error_kind(), ErrKind::Locked) << name << ": " << refused.error();
  }
  EXPECT_TRUE(fs::exists(folder + "/t.txt") || fs::exists(folder + "/m.txt"));

  hook.let_go();
  ASSERT_TRUE(hook.wait_git_gone());
  std::string answers;
  for (int round = 0; round < 6; ++round) {
    const std::string answer = invoke(pending_name, Json{{"repoPath", repo}}.dump());
    answers += answer + "\n";
    if (answer == R"({"ok":null})") break;
    const std::string status = Json::parse(answer)["ok"]["status"];
    const std::string way = status == "failed"              ? std::string("cleanup_") + c.kind + "_operation"
                            : status == "ready-to-continue" ? std::string("continue_") + c.kind
                                                            : std::string("abort_") + c.kind;
    answers += invoke(way, repo_args(id).dump()) + "\n";
  }
  EXPECT_NE(answers.find(R"({"ok":null})"), std::string::npos) << answers;
  EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("-worktrees"), std::string::npos) << answers;
  EXPECT_FALSE(fs::exists(folder)) << answers;
  // Untouched, or rewritten whole by the Git that went on.
  const std::string after = tip(c.branch);
  if (after != before) {
    EXPECT_EQ(git_status(repo, {"merge-base", "--is-ancestor", "main", after}), 0) << answers;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kills, WorktreeBeingAddedTest,
    ::testing::Values(
        AddCase{
            "Merge", "merge_branches", "merge", "main", {"continue_merge", "abort_merge", "cleanup_merge_operation"}},
        AddCase{"Rebase",
                "rebase_branches",
                "rebase",
                "topic",
                {"continue_rebase", "skip_rebase", "abort_rebase", "cleanup_rebase_operation"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::rebasetest
