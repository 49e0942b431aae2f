// An abort of a rebase killed half way, with its Git: Git's `rebase --abort` has reset the index
// and the work tree to the branch's start (it is held in its post-index-change hook) but never
// put the branch back nor removed its state, so the rebase looks stopped with every conflict
// resolved. Reopened, the application offers only the abort: the pending check answers
// "interrupted", continue and skip refuse and change nothing (a continue would commit the start's
// files as the step), and the abort ends as the first would have: HEAD on its branch at the
// start, Git's state and the record gone, the user's files kept.
#include <gtest/gtest.h>

#include "killed_rebase_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

class KilledAbortTest : public RebaseTest {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }
  std::string hooks = dir / "hooks";
};

// Every file of the apply backend's rebase folder with its content; "" without one.
std::string apply_state(const std::string& repo) {
  std::string state;
  if (!fs::exists(repo + "/.git/rebase-apply")) return state;
  for (const auto& entry : fs::directory_iterator(repo + "/.git/rebase-apply"))
    state += entry.path().filename().string() + "=" + read_file(entry.path().string()) + "\n";
  return state;
}

// Everything of the repository an answer must not change: refs, index, work tree, Git's state.
std::string repository_state(const std::string& repo) {
  return git_out(repo, {"for-each-ref", "--format=%(refname) %(objectname)"}) + git_out(repo, {"rev-parse", "HEAD"}) +
         git_out(repo, {"ls-files", "--stage"}) + git_out(repo, {"status", "--porcelain=v1", "--untracked-files=all"}) +
         git_out(repo, {"diff"}) +
         (fs::exists(repo + "/.git/rebase-merge") ? read_file(repo + "/.git/rebase-merge/done") : std::string("none")) +
         apply_state(repo);
}

TEST_F(KilledAbortTest, OnlyTheAbortIsOfferedAndItEndsAsTheFirstWould) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const char* ways[] = {"get_pending_rebase", "continue_rebase", "skip_rebase", "abort_rebase"};
  const std::string base = tip("main");
  int n = 0;
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    const std::string branch = "topic-" + std::to_string(++n);
    git_out(repo, {"checkout", "-q", "-f", "-B", branch, base});
    commit_on(branch, {{"a.txt", "one\nTOPIC\nthree\n"}}, "A");
    commit_on(branch, {{"b.txt", "b\n"}}, "B");
    const std::string start = tip(branch);
    git_out(repo, {"checkout", "-q", "-f", "-B", "main-" + branch, base});
    commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main moves");
    git_out(repo, {"checkout", "-q", branch});
    const Json stopped = Json::parse(invoke("rebase_branches", rebase_args(branch, "main-" + branch).dump()));
    ASSERT_EQ(stopped["ok"]["status"], "conflicted") << stopped.dump();
    write_file(repo + "/notes.txt", "the user's own notes\n");

    // Held only in the abort's own Git, not in a Git that refreshes the index before it.
    const std::string guard = "tr '\\0' ' ' < /proc/$PPID/cmdline | grep -q -e '--abort' || exit 0\n";
    CountedHook hook(hooks, "post-index-change", dir / ("marks-" + branch), guard);
    ASSERT_TRUE(kill_runner_and_git_in(hook, 1, "abort_rebase", repo_args().dump()));
    fs::remove(hooks + "/post-index-change");
    // What Git left: the start's files staged on the rebase's HEAD, its rebase still kept.
    ASSERT_TRUE(fs::exists(repo + "/.git/rebase-merge"));
    ASSERT_EQ(read_file(repo + "/a.txt"), "one\nTOPIC\nthree\n");
    ASSERT_NE(git_status(repo, {"symbolic-ref", "-q", "HEAD"}), 0);

    const std::string before = repository_state(repo);
    const std::string way_name = way;
    if (way_name == "get_pending_rebase") {
      const Json pending = Json::parse(invoke(way, Json{{"repoPath", repo}}.dump()));
      EXPECT_EQ(pending["ok"]["status"], "interrupted") << pending.dump();
      EXPECT_EQ(repository_state(repo), before);
    } else if (way_name != "abort_rebase") {
      const Json refused = Json::parse(invoke(way, repo_args().dump()));
      EXPECT_TRUE(refused.contains("error")) << refused.dump();
      EXPECT_EQ(repository_state(repo), before);
      EXPECT_EQ(tip(branch), start);
    }
    const Json aborted = Json::parse(invoke("abort_rebase", repo_args().dump()));
    EXPECT_EQ(aborted["ok"]["status"], "aborted") << aborted.dump();
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/" + branch);
    EXPECT_EQ(tip(branch), start);
    EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "HEAD"})), start);
    EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=no"}), "");
    EXPECT_EQ(read_file(repo + "/notes.txt"), "the user's own notes\n");
    fs::remove(repo + "/notes.txt");
  }
}

// The same abort of a rebase on Git's apply backend (started in a terminal with `git rebase
// --apply`), whose state Git keeps in its rebase-apply folder and resets the same way before it
// removes that folder: continue and skip refuse and change nothing (a continue would commit the
// start's files as the stopped patch), and the abort ends as the first would have.
TEST_F(KilledAbortTest, AnAbortKilledOnTheApplyBackendOffersOnlyTheAbort) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "A");
  commit_on("topic", {{"b.txt", "b\n"}}, "B");
  const std::string start = tip("topic");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main moves");
  git_out(repo, {"checkout", "-q", "topic"});
  ASSERT_NE(git_status(repo, {"rebase", "--apply", "main"}), 0);
  ASSERT_TRUE(fs::exists(repo + "/.git/rebase-apply"));
  write_file(repo + "/notes.txt", "the user's own notes\n");

  const std::string guard = "tr '\\0' ' ' < /proc/$PPID/cmdline | grep -q -e '--abort' || exit 0\n";
  CountedHook hook(hooks, "post-index-change", dir / "marks", guard);
  ASSERT_TRUE(kill_runner_and_git_in(hook, 1, "abort_rebase", repo_args().dump()));
  fs::remove(hooks + "/post-index-change");
  // What Git left: the start's files staged on the rebase's HEAD, its rebase still kept.
  ASSERT_TRUE(fs::exists(repo + "/.git/rebase-apply"));
  ASSERT_EQ(read_file(repo + "/a.txt"), "one\nTOPIC\nthree\n");

  const std::string before = repository_state(repo);
  for (const char* way : {"continue_rebase", "skip_rebase"}) {
    SCOPED_TRACE(way);
    const Json refused = Json::parse(invoke(way, repo_args().dump()));
    EXPECT_TRUE(refused.contains("error")) << refused.dump();
    EXPECT_EQ(repository_state(repo), before);
  }
  const Json aborted = Json::parse(invoke("abort_rebase", repo_args().dump()));
  EXPECT_EQ(aborted["ok"]["status"], "aborted") << aborted.dump();
  EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/topic");
  EXPECT_EQ(tip("topic"), start);
  EXPECT_FALSE(fs::exists(repo + "/.git/rebase-apply"));
  EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=no"}), "");
  EXPECT_EQ(read_file(repo + "/notes.txt"), "the user's own notes\n");
}

// An abort Git refuses without writing anything leaves the rebase as it was: it may still be
// continued.
TEST_F(KilledAbortTest, AnAbortGitRefusesLeavesTheRebaseFreeToContinue) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "A");
  commit_on("topic", {{"f2.txt", "step 2\n"}}, "B");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main moves");
  git_out(repo, {"checkout", "-q", "topic"});
  const Json stopped = Json::parse(invoke("rebase_branches", rebase_args("topic", "main").dump()));
  ASSERT_EQ(stopped["ok"]["status"], "conflicted") << stopped.dump();
  // A file of the user's where the start has one: Git refuses to reset over it.
  write_file(repo + "/f2.txt", "the user's own notes\n");
  const Json refused = Json::parse(invoke("abort_rebase", repo_args().dump()));
  ASSERT_TRUE(refused.contains("error")) << refused.dump();
  EXPECT_EQ(read_file(repo + "/f2.txt"), "the user's own notes\n");
  fs::remove(repo + "/f2.txt");
  write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
  git_out(repo, {"add", "a.txt"});
  const Json pending = Json::parse(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()));
  EXPECT_EQ(pending["ok"]["status"], "ready-to-continue") << pending.dump();
  const Json continued = Json::parse(invoke("continue_rebase", repo_args().dump()));
  EXPECT_EQ(continued["ok"]["status"], "completed") << continued.dump();
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A", "B"}));
}

// A step killed with its Git while Git holds the lock of HEAD to move it onto the step's commit
// (in its reference-transaction hook): the step is staged, its commit not on HEAD, and the lock
// left. Behind the lock the pending check still reads that the step was left half applied and
// offers only the abort; once the user removed the lock, continue refuses and the abort ends
// where the rebase began.
TEST_F(KilledAbortTest, AStepKilledAtItsHeadUpdateOffersOnlyTheAbort) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::string base = tip("main");
  for (const bool isolated : {false, true}) {
    SCOPED_TRACE(isolated ? "isolated" : "in place");
    const std::string branch = isolated ? "topic-isolated" : "topic-in-place";
    git_out(repo, {"checkout", "-q", "-f", "-B", branch, base});
    commit_on(branch, {{"t1.txt", "1\n"}}, "A");
    commit_on(branch, {{"t2.txt", "2\n"}}, "B");
    const std::string start = tip(branch);
    git_out(repo, {"checkout", "-q", "-f", "-B", "main-" + branch, base});
    commit_files(repo, {{"m.txt", branch + "\n"}}, "main moves");
    git_out(repo, {"checkout", "-q", isolated ? "main-" + branch : branch});
    // The rebase's own Git, at HEAD's update: first onto the base, then onto the first step.
    const std::string guard =
        "input=$(cat)\n[ \"$1\" = prepared ] || exit 0\nprintf '%s\\n' \"$input\" | grep -q ' HEAD$' || exit 0\n"
        "tr '\\0' ' ' < /proc/$PPID/cmdline | grep -q -e ' rebase ' || exit 0\n";
    CountedHook hook(hooks, "reference-transaction", dir / ("marks-" + branch), guard);
    ASSERT_TRUE(kill_runner_and_git_in(hook, 2, "rebase_branches", rebase_args(branch, "main-" + branch).dump()));
    fs::remove(hooks + "/reference-transaction");
    auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    const std::string folder = records[0].temporary_worktree_path.value_or(repo);
    const std::string lock =
        trimmed(git_out(folder, {"rev-parse", "--path-format=absolute", "--git-path", "HEAD.lock"}));
    ASSERT_TRUE(fs::exists(lock));

    const Json pending = Json::parse(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()));
    EXPECT_EQ(pending["ok"]["status"], "interrupted") << pending.dump();
    fs::remove(lock);
    const std::string before = repository_state(folder);
    const Json refused = Json::parse(invoke("continue_rebase", repo_args().dump()));
    EXPECT_TRUE(refused.contains("error")) << refused.dump();
    EXPECT_EQ(repository_state(folder), before);
    const Json aborted = Json::parse(invoke("abort_rebase", repo_args().dump()));
    EXPECT_EQ(aborted["ok"]["status"], "aborted") << aborted.dump();
    EXPECT_EQ(tip(branch), start);
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/" + (isolated ? "main-" + branch : branch));
    EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
  }
}

}  // namespace
}  // namespace tw::rebasetest
