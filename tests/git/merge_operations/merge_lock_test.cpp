// A merge and a stale index.lock: the merge is refused before Git runs (Git would leave
// MERGE_HEAD with an index that never held the merge), and a continue refuses an index that
// does not hold the merge, so no merge commit without the source's changes is ever made.
#include <gtest/gtest.h>

#include "git/lock_files.h"
#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

class MergeLockTest : public MergeTest {
 protected:
  bool merging() { return git_status(repo, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}) == 0; }
};

TEST_F(MergeLockTest, AStaleIndexLockRefusesTheMergeBeforeGitRuns) {
  commit_on("topic", {{"t.txt", "topic\n"}}, "topic");
  commit_files(repo, {{"m.txt", "main\n"}}, "main");
  const std::string before = tip("main");
  for (const char* lock : {"index.lock", "HEAD.lock"}) {
    SCOPED_TRACE(lock);
    write_file(repo + "/.git/" + lock, "");
    auto merged = app.call("merge_branches", args("topic", "main"));
    ASSERT_FALSE(merged);
    EXPECT_EQ(merged.error_kind(), ErrKind::Locked);
    EXPECT_EQ(merged.error(), git::lock_refusal_sentence(std::string(".git/") + lock, false));
    EXPECT_FALSE(merging());
    EXPECT_EQ(tip("main"), before);
    fs::remove(repo + "/.git/" + lock);
  }
  auto merged = app.call("merge_branches", args("topic", "main"));
  ASSERT_TRUE(merged) << merged.error();
  EXPECT_EQ(git_out(repo, {"show", "HEAD:t.txt"}), "topic\n");
}

// An isolated merge into a branch whose reference lock a killed Git left: refused before a
// worktree or a record is made, so nothing is left to clean up.
TEST_F(MergeLockTest, AStaleBranchLockRefusesAnIsolatedMergeBeforeAnythingIsMade) {
  commit_on("topic", {{"t.txt", "topic\n"}}, "topic");
  git_out(repo, {"branch", "release", "main"});
  const std::string before = tip("release");
  write_file(repo + "/.git/refs/heads/release.lock", "");
  auto merged = app.call("merge_branches", args("topic", "release"));
  ASSERT_FALSE(merged);
  EXPECT_EQ(merged.error_kind(), ErrKind::Locked);
  EXPECT_EQ(merged.error(), git::lock_refusal_sentence(".git/refs/heads/release.lock", false));
  EXPECT_EQ(tip("release"), before);
  EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("merge-worktrees"), std::string::npos);
  EXPECT_TRUE(!fs::exists(merge_file()) || read_file(merge_file()).find("release") == std::string::npos)
      << read_file(merge_file());

  fs::remove(repo + "/.git/refs/heads/release.lock");
  auto retried = app.call("merge_branches", args("topic", "release"));
  ASSERT_TRUE(retried) << retried.error();
  EXPECT_EQ(git_out(repo, {"show", "release:t.txt"}), "topic\n");
}

TEST_F(MergeLockTest, AContinueRefusesAnIndexThatDoesNotHoldTheMerge) {
  commit_on("topic", {{"t.txt", "topic\n"}}, "topic");
  commit_files(repo, {{"m.txt", "main\n"}}, "main");
  const std::string before = tip("main");
  // What a merge run from elsewhere leaves when it could not write the index.
  write_file(repo + "/.git/index.lock", "");
  EXPECT_NE(git_status(repo, {"merge", "--no-ff", "--no-edit", "topic"}), 0);
  fs::remove(repo + "/.git/index.lock");
  ASSERT_TRUE(merging());

  auto continued = app.call("continue_merge", Json{{"repoPath", repo}, {"operationId", nullptr}});
  ASSERT_FALSE(continued);
  EXPECT_EQ(continued.error_kind(), ErrKind::Validation);
  EXPECT_EQ(tip("main"), before);

  auto aborted = app.call("abort_merge", Json{{"repoPath", repo}, {"operationId", nullptr}});
  ASSERT_TRUE(aborted) << aborted.error();
  auto merged = app.call("merge_branches", args("topic", "main"));
  ASSERT_TRUE(merged) << merged.error();
  EXPECT_EQ(git_out(repo, {"show", "HEAD:t.txt"}), "topic\n");
}

// Conflicts resolved to the target's side leave the index equal to HEAD: still a merge to commit.
TEST_F(MergeLockTest, AConflictResolvedToTheTargetsSideIsContinued) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main");
  const std::string before = tip("main");
  auto started = app.call("merge_branches", args("topic", "main"));
  ASSERT_TRUE(started) << started.error();
  ASSERT_EQ(started.value()["status"], "conflicted");
  git_out(repo, {"checkout", "--ours", "--", "a.txt"});
  git_out(repo, {"add", "a.txt"});
  auto continued = app.call("continue_merge", Json{{"repoPath", repo}, {"operationId", nullptr}});
  ASSERT_TRUE(continued) << continued.error();
  EXPECT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%P"})), before + " " + tip("topic"));
}

}  // namespace
}  // namespace tw::mergetest
