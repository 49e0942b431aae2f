// list_worktrees on real repositories: Git's own list, main first, with the flags Git shows.
#include <unistd.h>

#include "worktree_test_support.h"

namespace tw::git::wttest {
namespace {

TEST_F(WorktreeRepo, ListsTheMainWorktreeFirstThenLockedDetachedAndPrunableOnes) {
  const std::string locked = dir / "bloqueado";
  const std::string detached = dir / "canción\nseparado";
  const std::string gone = dir / "perdido";
  git_out(repo, {"worktree", "add", "-q", locked, "feature"});
  git_out(repo, {"worktree", "lock", "--reason", "disco externo", locked});
  git_out(repo, {"worktree", "add", "-q", "--detach", detached, first});
  git_out(repo, {"worktree", "add", "-q", gone, "spare"});
  fs::remove_all(gone);

  for (const std::string& asked_from : {repo, locked}) {
    auto answer = call("list_worktrees", {{"repoPath", asked_from}});
    ASSERT_TRUE(answer) << answer.error();
    const Json& list = answer.value();
    ASSERT_EQ(list.size(), 4u) << list.dump();
    EXPECT_EQ(list[0], (Json{{"path", repo},
                             {"head", second},
                             {"shortHead", second.substr(0, 7)},
                             {"branch", "main"},
                             {"detached", false},
                             {"bare", false},
                             {"locked", false},
                             {"prunable", false},
                             {"lockReason", nullptr},
                             {"prunableReason", nullptr},
                             {"isMain", true}}));
    EXPECT_EQ(list[1]["path"], locked);
    EXPECT_EQ(list[1]["branch"], "feature");
    EXPECT_EQ(list[1]["locked"], true);
    EXPECT_EQ(list[1]["lockReason"], "disco externo");
    EXPECT_EQ(list[1]["isMain"], false);
    // A path with a non-ASCII letter and a line break arrives as itself.
    EXPECT_EQ(list[2]["path"], detached);
    EXPECT_EQ(list[2]["detached"], true);
    EXPECT_EQ(list[2]["branch"], nullptr);
    EXPECT_EQ(list[2]["head"], first);
    EXPECT_EQ(list[3]["path"], gone);
    EXPECT_EQ(list[3]["prunable"], true);
    EXPECT_TRUE(list[3]["prunableReason"].is_string());
  }
}

TEST_F(WorktreeRepo, ListingAFolderOutsideAnyRepositoryIsRefused) {
  TempDir outside;
  auto answer = call("list_worktrees", {{"repoPath", outside.path()}});
  ASSERT_FALSE(answer);
  EXPECT_FALSE(answer.error().empty());
}

}  // namespace
}  // namespace tw::git::wttest
