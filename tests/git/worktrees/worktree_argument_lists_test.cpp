// The exact argument lists the worktree commands give Git, recorded while they run on a real
// repository: a worktree on a new branch never gets an upstream, and a removal names the one
// worktree without forcing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../../support/recording_git_runner.h"
#include "git/worktrees/worktree_changes.h"
#include "git/worktrees/worktree_removal.h"
#include "worktree_test_support.h"

namespace tw::git {
namespace {

using namespace wttest;
using testing::RecordingGitRunner;

using WorktreeArgumentLists = WorktreeRepo;

using WorktreeArgvRow = testing::ArgumentListRow;

TEST_F(WorktreeArgumentLists, WorktreeCommandsGiveGitExactlyTheseArguments) {
  // A setting that would make the new branch track its start point.
  git_out(repo, {"config", "branch.autoSetupMerge", "always"});
  const std::string place = std::filesystem::weakly_canonical(dir.path()).string();
  const WorktreeArgvRow rows[] = {
      {"add a worktree on a new branch",
       [&](const std::string& r, GitRunner& git) {
         return create_worktree(r, place + "/nueva", "nueva", std::string("feature"), true, git).ok();
       },
       {"worktree", "add"},
       {{"worktree", "add", "--no-track", "-b", "nueva", place + "/nueva", "feature"}}},
      {"add a worktree on an existing branch",
       [&](const std::string& r, GitRunner& git) {
         return create_worktree(r, place + "/spare", "spare", std::nullopt, false, git).ok();
       },
       {"worktree", "add"},
       {{"worktree", "add", place + "/spare", "spare"}}},
      {"add a worktree at a commit",
       [&](const std::string& r, GitRunner& git) {
         return create_detached_worktree(r, place + "/suelta", first, git).ok();
       },
       {"worktree", "add"},
       {{"worktree", "add", "--detach", place + "/suelta", first}}},
      {"remove a worktree",
       [&](const std::string& r, GitRunner& git) { return remove_worktree(r, place + "/spare", git).ok(); },
       {"worktree", "remove"},
       {{"worktree", "remove", place + "/spare"}}},
  };
  for (const WorktreeArgvRow& row : rows) {
    RecordingGitRunner git(system_git());
    EXPECT_TRUE(row.run(repo, git)) << row.name;
    EXPECT_EQ(git.argument_lists_of(row.command), row.expected) << row.name;
  }
  EXPECT_EQ(git_status(repo, {"config", "branch.nueva.merge"}), 1) << "the new branch has no upstream";
}

}  // namespace
}  // namespace tw::git
