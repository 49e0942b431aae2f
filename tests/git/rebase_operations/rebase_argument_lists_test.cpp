// The exact argument lists a rebase start gives Git, recorded while it runs on a real
// repository: the settings that would change a rebase's todo list, move other branches or
// open an editor are pinned, local changes are never stashed, and the base is a full name.
#include <gtest/gtest.h>

#include <functional>

#include "../../support/recording_git_runner.h"
#include "../git_test_support.h"
#include "git/rebase_operations/rebase_start.h"

namespace tw::git::rebases {
namespace {

using namespace gittest;
using testing::RecordingGitRunner;

using RebaseArgvRow = testing::RecordedRunsRow;

GitArgs pinned_rebase(std::initializer_list<std::string> rest) {
  GitArgs args = {"-c",    "core.editor=true",
                  "-c",    "rebase.autoSquash=false",
                  "-c",    "rebase.updateRefs=false",
                  "-c",    "rebase.abbreviateCommands=false",
                  "-c",    "rebase.missingCommitsCheck=ignore",
                  "rebase"};
  args.insert(args.end(), rest);
  return args;
}

TEST(RebaseArgumentLists, RebaseStartsGiveGitExactlyTheseArguments) {
  TempDir dir;
  TempDir data;
  const std::string repo = dir / "repo";
  init_repo(repo);
  commit_files(repo, {{"a.txt", "uno\n"}}, "primero");
  for (const char* branch : {"actual", "aislada"}) {
    git_out(repo, {"switch", "-q", "-c", branch, "main"});
    commit_files(repo, {{std::string(branch) + ".txt", "x\n"}}, branch);
  }
  git_out(repo, {"switch", "-q", "main"});
  commit_files(repo, {{"b.txt", "dos\n"}}, "segundo");
  git_out(repo, {"switch", "-q", "actual"});
  // Settings that would stash local changes, squash "fixup!" commits or move other branches.
  git_out(repo, {"config", "rebase.autoStash", "true"});
  git_out(repo, {"config", "rebase.autoSquash", "true"});
  git_out(repo, {"config", "rebase.updateRefs", "true"});
  const RebaseArgvRow rows[] = {
      {"rebase the checked-out branch",
       [&](GitRunner& git) {
         return start_rebase_operation(data.path(), {repo, repo, "actual", "main", std::nullopt}, git).ok();
       },
       {pinned_rebase({"--no-autostash", "refs/heads/main"})}},
      {"rebase a branch that is not checked out",
       [&](GitRunner& git) {
         return start_rebase_operation(data.path(), {repo, repo, "aislada", "main", std::nullopt}, git).ok();
       },
       {pinned_rebase({"--no-autostash", "refs/heads/main"})}},
  };
  for (const RebaseArgvRow& row : rows) {
    RecordingGitRunner git(system_git());
    EXPECT_TRUE(row.run(git)) << row.name;
    EXPECT_EQ(git.argument_lists_of({"rebase"}), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tw::git::rebases
