// A rebase killed with its Git at its first checkout, before any step: Git has written its
// rebase folder and, held in its post-index-change hook, the base's files into the index and the
// work tree, but not HEAD, which still names the branch at its start. Git's own continue refuses
// there (no author script, staged changes) and its skip picks the steps onto the branch's own
// tip: the pending check answers "interrupted", continue and skip refuse and change nothing (not
// even Git's step count), and the abort ends where the rebase began. Killed a moment later, once
// HEAD is on the base (in the post-checkout hook), the rebase is ready to continue and the
// continue finishes it as planned.
#include <gtest/gtest.h>

#include "killed_rebase_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

class KilledStartTest : public RebaseTest {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }
  std::string hooks = dir / "hooks";
};

// Everything of the work tree at `folder` an answer must not change: refs, HEAD, index, files,
// and every file of Git's rebase folder with its content.
std::string repository_state(const std::string& folder) {
  std::string state = git_out(folder, {"for-each-ref", "--format=%(refname) %(objectname)"}) +
                      git_out(folder, {"rev-parse", "HEAD"}) + git_out(folder, {"ls-files", "--stage"}) +
                      git_out(folder, {"status", "--porcelain=v1", "--untracked-files=all"}) +
                      git_out(folder, {"diff"});
  const fs::path rebase = rebase_state_file(folder, "");
  if (!fs::exists(rebase)) return state + "no rebase";
  for (const auto& entry : fs::directory_iterator(rebase))
    state += entry.path().filename().string() + "=" + read_file(entry.path().string()) + "\n";
  return state;
}

struct KilledStart {
  const char* name;
  bool isolated;
  const char* hook;
  const char* pending;  // what the pending check answers afterwards
};

TEST_F(KilledStartTest, OnlyWhatWorksIsOfferedAfterAKillAtTheFirstCheckout) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const KilledStart cases[] = {
      {"in place, before HEAD moved", false, "post-index-change", "interrupted"},
      {"isolated, before HEAD moved", true, "post-index-change", "interrupted"},
      {"in place, HEAD on the base", false, "post-checkout", "ready-to-continue"},
      {"isolated, HEAD on the base", true, "post-checkout", "ready-to-continue"},
  };
  const std::string base = tip("main");
  int n = 0;
  for (const KilledStart& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string branch = "topic-" + std::to_string(++n);
    const std::string onto = "main-" + branch;
    git_out(repo, {"checkout", "-q", "-f", "-B", branch, base});
    const std::string a = commit_on(branch, {{"t1.txt", "1\n"}}, "A");
    const std::string b = commit_on(branch, {{"t2.txt", "2\n"}}, "B");
    const std::string start = tip(branch);
    git_out(repo, {"checkout", "-q", "-f", "-B", onto, base});
    commit_files(repo, {{"m.txt", branch + "\n"}}, "main moves");
    const std::string checked_out = row.isolated ? onto : branch;
    git_out(repo, {"checkout", "-q", checked_out});

    // Held only in the rebase's own Git once its rebase folder is written.
    const std::string guard =
        "[ -d \"$(git rev-parse --git-path rebase-merge)\" ] || exit 0\n"
        "tr '\\0' ' ' < /proc/$PPID/cmdline | grep -q -e ' rebase ' || exit 0\n";
    CountedHook hook(hooks, row.hook, dir / ("marks-" + branch), guard);
    Json args = rebase_args(branch, onto);
    args["plan"] = Json::array({plan_item(a, "reword", "A new"), plan_item(b, "pick")});
    ASSERT_TRUE(kill_runner_and_git_in(hook, 1, "interactive_rebase", args.dump()));
    fs::remove(hooks + "/" + row.hook);
    auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    const std::string folder = records[0].temporary_worktree_path.value_or(repo);
    ASSERT_TRUE(fs::exists(rebase_state_file(folder, "")));

    const std::string before = repository_state(folder);
    const Json pending = Json::parse(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()));
    EXPECT_EQ(pending["ok"]["status"], row.pending) << pending.dump();
    EXPECT_EQ(repository_state(folder), before);

    if (std::string(row.pending) == "interrupted") {
      for (const char* refused_way : {"continue_rebase", "skip_rebase"}) {
        SCOPED_TRACE(refused_way);
        const Json refused = Json::parse(invoke(refused_way, repo_args().dump()));
        EXPECT_TRUE(refused.contains("error")) << refused.dump();
        EXPECT_EQ(repository_state(folder), before);
      }
      const Json aborted = Json::parse(invoke("abort_rebase", repo_args().dump()));
      EXPECT_EQ(aborted["ok"]["status"], "aborted") << aborted.dump();
      EXPECT_EQ(tip(branch), start);
    } else {
      const Json continued = Json::parse(invoke("continue_rebase", repo_args().dump()));
      EXPECT_EQ(continued["ok"]["status"], "completed") << continued.dump();
      EXPECT_EQ(messages(onto, branch), (std::vector<std::string>{"A new", "B"}));
    }
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/" + checked_out);
    EXPECT_FALSE(fs::exists(rebase_state_file(repo, "")));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
  }
}

}  // namespace
}  // namespace tw::rebasetest
