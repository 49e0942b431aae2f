// The one probe of the operation a repository is in the middle of, over real repositories
// stopped in each state, and the status snapshot that reads its flags from it.
#include "git/repository_state.h"

#include <gtest/gtest.h>

#include <functional>

#include "git/status.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace tw::gittest;

// main: base, then "main" on f.txt and a later "main again"; side: "side" on f.txt.
void build_diverged(const std::string& repo) {
  init_repo(repo);
  commit_files(repo, {{"f.txt", "base\n"}, {"sub/keep.txt", "k\n"}}, "base");
  git_out(repo, {"switch", "-q", "-c", "side"});
  commit_files(repo, {{"f.txt", "side\n"}}, "side");
  git_out(repo, {"switch", "-q", "main"});
  commit_files(repo, {{"f.txt", "main\n"}}, "main");
  commit_files(repo, {{"f.txt", "main again\n"}}, "main again");
}

struct StateCase {
  const char* name;
  // Stops the repository in `repo` in some state; answers the folder to ask.
  std::function<std::string(const std::string& repo, const std::string& dir)> stop;
  bool merge, rebase, cherry_pick, revert;
  const char* operation;  // "" for none
};

std::vector<StateCase> state_cases() {
  auto in_repo = [](std::vector<std::string> args) {
    return [args](const std::string& repo, const std::string&) {
      EXPECT_NE(git_status(repo, args), 0);
      return repo;
    };
  };
  return {
      {"nothing in progress", [](const std::string& repo, const std::string&) { return repo; }, false, false, false,
       false, ""},
      {"merge stopped on conflicts", in_repo({"merge", "side"}), true, false, false, false, "merge"},
      {"cherry-pick stopped", in_repo({"cherry-pick", "side"}), false, false, true, false, "cherry-pick"},
      {"revert stopped", in_repo({"revert", "--no-edit", "main~1"}), false, false, false, true, "revert"},
      {"rebase (merge backend) stopped on conflicts", in_repo({"rebase", "side"}), false, true, false, false, "rebase"},
      // A Git killed while the rebase picked a step leaves the pick's state beside it: the rebase's.
      {"rebase stopped with a pick's state beside it",
       [](const std::string& repo, const std::string&) {
         EXPECT_NE(git_status(repo, {"rebase", "side"}), 0);
         git_out(repo, {"update-ref", "CHERRY_PICK_HEAD", "side"});
         git_out(repo, {"update-ref", "REVERT_HEAD", "side"});
         return repo;
       },
       false, true, false, false, "rebase"},
      {"rebase stopped at a failing exec, no current patch", in_repo({"rebase", "--exec", "false", "HEAD~1"}), false,
       true, false, false, "rebase"},
      {"rebase --apply stopped on conflicts", in_repo({"rebase", "--apply", "side"}), false, true, false, false,
       "rebase"},
      {"am stopped on conflicts",
       [](const std::string& repo, const std::string& dir) {
         git_out(repo, {"format-patch", "-q", "-1", "side", "-o", dir + "/patches"});
         EXPECT_NE(git_status(repo, {"am", dir + "/patches/0001-side.patch"}), 0);
         return repo;
       },
       false, true, false, false, "rebase"},
      {"rebase asked from a subfolder",
       [](const std::string& repo, const std::string&) {
         EXPECT_NE(git_status(repo, {"rebase", "side"}), 0);
         return repo + "/sub";
       },
       false, true, false, false, "rebase"},
      {"linked worktree stopped in a rebase",
       [](const std::string& repo, const std::string& dir) {
         const std::string tree = dir + "/linked";
         git_out(repo, {"worktree", "add", "-q", "-b", "wt", tree, "main"});
         EXPECT_NE(git_status(tree, {"rebase", "side"}), 0);
         return tree;
       },
       false, true, false, false, "rebase"},
      {"linked worktree stopped in a merge",
       [](const std::string& repo, const std::string& dir) {
         const std::string tree = dir + "/linked";
         git_out(repo, {"worktree", "add", "-q", "-b", "wt", tree, "main"});
         EXPECT_NE(git_status(tree, {"merge", "side"}), 0);
         return tree;
       },
       true, false, false, false, "merge"},
      {"main worktree while a linked one is stopped in a rebase",
       [](const std::string& repo, const std::string& dir) {
         const std::string tree = dir + "/linked";
         git_out(repo, {"worktree", "add", "-q", "-b", "wt", tree, "main"});
         EXPECT_NE(git_status(tree, {"rebase", "side"}), 0);
         return repo;
       },
       false, false, false, false, ""},
  };
}

TEST(RepositoryState, EachStoppedOperationIsSeenWhereItStopped) {
  for (const StateCase& c : state_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string repo = dir / "repo";
    build_diverged(repo);
    const std::string folder = c.stop(repo, dir.path());
    const RepositoryState state = read_repository_state(folder, system_git());
    EXPECT_EQ(state.merge, c.merge);
    EXPECT_EQ(state.rebase, c.rebase);
    EXPECT_EQ(state.cherry_pick, c.cherry_pick);
    EXPECT_EQ(state.revert, c.revert);
    EXPECT_EQ(cherry_pick_in_progress(folder, system_git()), c.cherry_pick);
    EXPECT_EQ(operation_in_progress(folder, system_git()).value_or(""), c.operation);
    // The snapshot's flags are the probe's.
    auto status = read_repository_status(folder, system_git());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(status.value().merge_in_progress, c.merge);
    EXPECT_EQ(status.value().rebase_in_progress, c.rebase);
    EXPECT_EQ(status.value().cherry_pick_in_progress, c.cherry_pick);
  }
}

TEST(RepositoryState, AFolderOutsideAnyRepositoryIsInNoOperation) {
  TempDir dir;
  EXPECT_FALSE(operation_in_progress(dir.path(), system_git()));
  EXPECT_FALSE(read_repository_state(dir.path() + "/missing", system_git()).rebase);
}

}  // namespace
}  // namespace tw::git
