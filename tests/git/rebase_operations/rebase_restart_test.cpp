// An isolated interactive rebase whose application is killed while Git is rewriting the
// branch: Git's run goes on by itself (to the plan's "edit" step) or ends where it was, and a
// new process of the application finds the recorded rebase and finishes it with the planned
// messages.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "../../support/eventually.h"
#include "rebase_test_support.h"

extern char** environ;

namespace tw::rebasetest {
namespace {

using testsupport::eventually;

TEST_F(RebaseTest, AKilledApplicationLeavesARebaseThatANewProcessFinishes) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke not built";
  auto h = commits_on("topic", {"A", "B", "C", "D"});
  commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  write_file(repo + "/untracked.txt", "mine\n");
  const std::string before = whole_state(repo);

  // The first commit Git writes holds its run until the test lets it go, and names the Git
  // process that runs the rebase.
  const std::string reached = dir / "reached", release = dir / "release";
  const std::string hook = repo + "/.git/hooks/post-commit";
  write_file(hook, "#!/bin/sh\n[ -e '" + reached + "' ] && exit 0\necho $PPID > '" + reached + ".new'\nmv '" + reached +
                       ".new' '" + reached + "'\ni=0\nwhile [ ! -e '" + release +
                       "' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done\n");
  ::chmod(hook.c_str(), 0755);

  Json plan = Json::array({plan_item(h[0], "reword", "A new"), plan_item(h[1], "pick"), plan_item(h[2], "edit"),
                           plan_item(h[3], "reword", "D new")});
  Json args = rebase_args("topic", "main");
  args["plan"] = plan;
  const std::string program = std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke";
  const std::string json = args.dump();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("interactive_rebase"),
                             const_cast<char*>(json.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  ASSERT_TRUE(eventually([&] { return fs::exists(reached); }, std::chrono::seconds(120)));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  write_file(release, "");

  auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].status, "rebasing");
  const std::string folder = *records[0].temporary_worktree_path;
  // Git goes on alone until it stops or ends; then a new process finds and finishes the rebase.
  const pid_t git_pid = static_cast<pid_t>(std::stol(read_file(reached)));
  ASSERT_TRUE(eventually([&] { return ::kill(git_pid, 0) != 0; }, std::chrono::seconds(120)));
  const std::string pending = invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump());
  EXPECT_NE(pending.find("\"status\":\"ready-to-continue\""), std::string::npos) << pending;
  std::string continued;
  for (int step = 0; step < 3 && continued.find("\"status\":\"completed\"") == std::string::npos; ++step)
    continued = invoke("continue_rebase", Json{{"repoPath", repo}}.dump());
  EXPECT_NE(continued.find("\"status\":\"completed\""), std::string::npos) << continued;

  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A new", "B", "C", "D new"}));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(whole_state(repo), before);
  EXPECT_EQ(trimmed(git_out(repo, {"branch", "--show-current"})), "main");
}

}  // namespace
}  // namespace tw::rebasetest
