// The exact argument lists a merge start gives Git, recorded while it runs on a real
// repository: every strategy names its fast-forward rule and never opens an editor, in the
// repository's own work tree as in an isolated worktree.
#include <gtest/gtest.h>

#include <functional>

#include "../../support/recording_git_runner.h"
#include "../git_test_support.h"
#include "git/merge_operations/merge_execution.h"

namespace tw::git::merges {
namespace {

using namespace gittest;
using testing::RecordingGitRunner;

using MergeArgvRow = testing::RecordedRunsRow;

TEST(MergeArgumentLists, MergeStartsGiveGitExactlyTheseArguments) {
  TempDir dir;
  TempDir data;
  const std::string repo = dir / "repo";
  init_repo(repo);
  commit_files(repo, {{"a.txt", "uno\n"}}, "primero");
  for (const char* branch : {"uno", "dos", "tres", "aislada", "destino"}) {
    git_out(repo, {"switch", "-q", "-c", branch, "main"});
    commit_files(repo, {{std::string(branch) + ".txt", "x\n"}}, branch);
  }
  git_out(repo, {"switch", "-q", "main"});
  // Settings that would turn a fast-forward into a merge commit or the reverse.
  git_out(repo, {"config", "merge.ff", "only"});
  git_out(repo, {"config", "branch.main.mergeOptions", "--no-ff"});
  const MergeArgvRow rows[] = {
      {"merge fast-forward only",
       [&](GitRunner& git) { return merge_in_workspace(repo, "uno", "ff-only", git).ok(); },
       {{"merge", "--ff-only", "--no-autostash", "--no-edit", "uno"}}},
      {"merge fast-forwarding when it can",
       [&](GitRunner& git) { return merge_in_workspace(repo, "dos", "automatic", git).ok(); },
       {{"merge", "--ff", "--no-autostash", "--no-edit", "dos"}}},
      {"merge with a merge commit",
       [&](GitRunner& git) { return merge_in_workspace(repo, "tres", "no-ff", git).ok(); },
       {{"merge", "--no-ff", "--no-autostash", "--no-edit", "tres"}}},
      {"merge into a branch that is not checked out",
       [&](GitRunner& git) {
         return start_merge_operation(data.path(), {repo, repo, "aislada", "destino", "no-ff"}, git).ok();
       },
       {{"-c", "core.editor=true", "merge", "--no-ff", "--no-autostash", "--no-edit", "aislada"}}},
  };
  for (const MergeArgvRow& row : rows) {
    RecordingGitRunner git(system_git());
    EXPECT_TRUE(row.run(git)) << row.name;
    EXPECT_EQ(git.argument_lists_of({"merge"}), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tw::git::merges
