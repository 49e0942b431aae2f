// A continue of a merge in progress in the workspace takes the repository's root as the command
// received it resolved: it never asks Git for the root again.
#include <gtest/gtest.h>

#include "../../support/recording_git_runner.h"
#include "../git_test_support.h"
#include "git/merge_operations/pending_merges.h"

namespace tw::git::merges {
namespace {

using namespace gittest;
using testing::RecordingGitRunner;

TEST(ResolvedRoot, AContinueInPlaceAsksGitForNoRoot) {
  TempDir dir;
  TempDir data;
  const std::string repo = dir / "repo";
  diverged_repository(repo, "main", true);
  EXPECT_NE(git_status(repo, {"merge", "-q", "tema"}), 0);
  write_file(repo + "/a.txt", "juntos\n");
  git_out(repo, {"add", "a.txt"});

  RecordingGitRunner git(system_git());
  auto continued = continue_pending_merge(data.path(), repo, repo, std::nullopt, git);
  ASSERT_TRUE(continued.ok()) << continued.error();
  EXPECT_EQ(continued.value().status, "completed");
  EXPECT_EQ(git.argument_lists_of({"rev-parse", "--show-toplevel"}), std::vector<GitArgs>{});
}

}  // namespace
}  // namespace tw::git::merges
