// The exact argument lists the branch and tag commands give Git, recorded while they run on
// a clone whose configuration would add an upstream or a signature: new branches never get
// an upstream, a lightweight tag is never signed, and deletions name the one reference.
#include <gtest/gtest.h>

#include <functional>

#include "../../support/recording_git_runner.h"
#include "branch_test_support.h"
#include "git/branches/branch_operations.h"
#include "git/branches/tags.h"

namespace tw::git {
namespace {

using namespace gittest;
using testing::RecordingGitRunner;

using BranchArgvRow = testing::ArgumentListRow;

TEST(BranchArgumentLists, BranchAndTagCommandsGiveGitExactlyTheseArguments) {
  ClonedRepo repo;
  TempDir data;
  const std::string first = head(repo.root);
  const BranchArgvRow rows[] = {
      {"create a branch at HEAD",
       [](const std::string& r, GitRunner& git) { return create_branch(r, "at-head", std::nullopt, git).ok(); },
       {"switch"},
       {{"switch", "--no-track", "-c", "at-head"}}},
      {"create a branch from a local branch",
       [](const std::string& r, GitRunner& git) { return create_branch(r, "from-local", "main", git).ok(); },
       {"switch"},
       {{"switch", "--no-track", "-c", "from-local", "refs/heads/main"}}},
      {"create a branch from a commit",
       [&](const std::string& r, GitRunner& git) {
         return create_branch(r, "from-commit", first.substr(0, 7), git).ok();
       },
       {"switch"},
       {{"switch", "--no-track", "-c", "from-commit", first}}},
      {"create a branch from a remote-tracking branch",
       [](const std::string& r, GitRunner& git) { return create_branch(r, "from-remote", "origin/main", git).ok(); },
       {"switch"},
       {{"switch", "--no-track", "-c", "from-remote", "refs/remotes/origin/main"}}},
      {"delete a local branch",
       [&](const std::string& r, GitRunner& git) { return delete_branch(data.path(), r, r, "at-head", git).ok(); },
       {"branch"},
       {{"branch", "--show-current"}, {"branch", "-d", "--end-of-options", "at-head"}}},
      {"create a lightweight tag",
       [&](const std::string& r, GitRunner& git) { return create_tag(r, "light", "", first, false, git).ok(); },
       {"tag"},
       {{"-c", "tag.gpgSign=false", "tag", "--end-of-options", "light", first}}},
      {"delete a tag",
       [](const std::string& r, GitRunner& git) { return delete_tag(r, "light", git).ok(); },
       {"tag"},
       {{"tag", "-d", "--end-of-options", "light"}}},
  };
  // Settings that would give new branches an upstream and sign every tag.
  git_out(repo.root, {"config", "branch.autoSetupMerge", "always"});
  git_out(repo.root, {"config", "tag.gpgSign", "true"});
  for (const BranchArgvRow& row : rows) {
    RecordingGitRunner git(system_git());
    EXPECT_TRUE(row.run(repo.root, git)) << row.name;
    EXPECT_EQ(git.argument_lists_of(row.command), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tw::git
