// A rebase whose application was killed while its Git goes on (held in a post-commit hook, as
// slow hooks hold it): a new process reopened at once finds the rebase waiting for that Git,
// and continue, skip, abort and cleanup refuse with kind Locked and change nothing, so that no
// second Git starts on the same state. Once Git has ended, the rebase finishes with every step.
#include <gtest/gtest.h>

#include <sstream>

#include "killed_rebase_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

enum class Run { Start, Interactive, Continue, IsolatedStart };

struct WaitCase {
  const char* name;
  Run run;
  std::vector<std::string> expected;
};

class GitStillRebasingTest : public RebaseTest, public ::testing::WithParamInterface<WaitCase> {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }

  // "topic" with A to D, each adding its own file, except that with `conflict` B changes a.txt
  // as main does too; main moves on.
  std::vector<std::string> build(bool conflict) {
    std::vector<std::string> hashes;
    for (const char* name : {"A", "B", "C", "D"}) {
      if (conflict && std::string(name) == "B")
        hashes.push_back(commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, name));
      else
        hashes.push_back(commit_on("topic", {{std::string("t-") + name + ".txt", std::string(name) + "\n"}}, name));
    }
    commit_files(repo, {{"main.txt", "m\n"}, {"a.txt", conflict ? "one\nMAIN\nthree\n" : "one\ntwo\nthree\n"}},
                 "main moves");
    return hashes;
  }

  std::string hooks = dir / "hooks";
};

TEST_P(GitStillRebasingTest, NothingStartsGitUntilTheKilledApplicationsGitEnds) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const WaitCase& c = GetParam();
  const std::vector<std::string> hashes = build(c.run == Run::Continue);
  if (c.run != Run::IsolatedStart) git_out(repo, {"checkout", "-q", "topic"});
  CountedHook hook(hooks, "post-commit", dir / "marks");

  pid_t runner = -1;
  if (c.run == Run::Interactive) {
    Json args = rebase_args("topic", "main");
    args["plan"] = Json::array({plan_item(hashes[0], "pick"), plan_item(hashes[1], "reword", "B new"),
                                plan_item(hashes[2], "pick"), plan_item(hashes[3], "reword", "D new")});
    hook.arm();
    runner = start_invoke_group("interactive_rebase", args.dump());
  } else if (c.run == Run::Continue) {
    auto stopped = app.call("rebase_branches", rebase_args("topic", "main"));
    ASSERT_TRUE(stopped) << stopped.error();
    ASSERT_EQ(stopped.value()["status"], "conflicted") << stopped.value().dump();
    write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
    git_out(repo, {"add", "a.txt"});
    hook.arm(2);
    runner = start_invoke_group("continue_rebase", repo_args().dump());
  } else {
    hook.arm(2);
    runner = start_invoke_group("rebase_branches", rebase_args("topic", "main").dump());
  }
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(kill_runner(runner));

  // Reopened at once: Git still runs, held in its hook.
  const std::vector<git::rebases::RebaseOperation> before = stored();
  ASSERT_EQ(before.size(), 1u);
  const std::string folder = before[0].isolated ? *before[0].temporary_worktree_path : repo;
  auto pending = app.call("get_pending_rebase", Json{{"repoPath", repo}});
  ASSERT_TRUE(pending) << pending.error();
  EXPECT_EQ(pending.value()["status"], "waiting") << pending.value().dump();
  EXPECT_EQ(pending.value()["failureDetail"],
            "Git todavía está trabajando en este rebase. Espera a que termine; después podrás continuarlo o "
            "abortarlo.");
  const Json id = before[0].operation_id;
  for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
           {"continue_rebase", repo_args()},
           {"skip_rebase", repo_args()},
           {"abort_rebase", repo_args()},
           {"cleanup_rebase_operation", repo_args(id)},
       }) {
    auto refused = app.call(name, args);
    ASSERT_FALSE(refused) << name << ": " << refused.value().dump();
    EXPECT_EQ(refused.error_kind(), ErrKind::Locked) << name << ": " << refused.error();
  }
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(fs::exists(folder));

  hook.let_go();
  ASSERT_TRUE(hook.wait_git_gone());
  std::string answers;
  for (int round = 0; round < 6; ++round) {
    const std::string answer = invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump());
    answers += answer + "\n";
    if (answer == R"({"ok":null})") break;
    answers += invoke("continue_rebase", repo_args().dump()) + "\n";
  }
  EXPECT_EQ(messages("main", "topic"), c.expected) << answers;
  EXPECT_TRUE(stored().empty()) << answers;
  EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("rebase-worktrees"), std::string::npos) << answers;
}

const std::vector<std::string> kAll = {"A", "B", "C", "D"};

INSTANTIATE_TEST_SUITE_P(Kills, GitStillRebasingTest,
                         ::testing::Values(WaitCase{"InPlaceStart", Run::Start, kAll},
                                           WaitCase{"Interactive", Run::Interactive, {"A", "B new", "C", "D new"}},
                                           WaitCase{"Continue", Run::Continue, kAll},
                                           WaitCase{"IsolatedStart", Run::IsolatedStart, kAll}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::rebasetest
