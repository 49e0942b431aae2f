// Every test of this program runs with the hold on: a Git run that writes more than the row of
// the command it serves declares is not started, and fails the test that made it, naming the
// command and Git's arguments (support/caught_breaches.h catches one a test provokes). The tests
// below hold the reading of Git's command lines to what Git writes, and the hold itself.
#include "git/served_command.h"

#include <gtest/gtest.h>

#include "../support/caught_breaches.h"
#include "git/git_writes.h"

namespace tw::git {

namespace {

const bool kHoldingEveryRun = [] {
  hold_git_writes([](const std::string& breach) { ADD_FAILURE() << breach; });
  return true;
}();

TEST(GitWrites, EachCommandLineIsReadForWhatItWrites) {
  constexpr GitWrites kSwitch = kWritesFiles | kWritesIndex | kWritesHead | kWritesRefs;
  constexpr GitWrites kOperation = kSwitch | kWritesState;
  struct Case {
    std::vector<std::string> args;
    GitWrites writes;
  };
  const std::vector<Case> cases = {
      {{"status", "--porcelain=v2"}, 0},
      {{"-c", "core.quotePath=false", "status"}, 0},
      {{"rev-parse", "--verify", "HEAD"}, 0},
      {{"merge-tree", "--write-tree", "a", "b"}, 0},
      {{"hash-object", "-w", "--stdin"}, 0},
      {{"commit-tree", "t", "-p", "h", "-m", "x"}, 0},
      {{"clone", "--", "u", "/p"}, 0},
      {{"add", "--", "a.txt"}, kWritesFiles | kWritesIndex},
      {{"rm", "--cached", "-q", "--", "a.txt"}, kWritesIndex},
      {{"apply", "--cached", "-"}, kWritesIndex},
      {{"apply", "--check", "-"}, 0},
      {{"apply", "-"}, kWritesFiles},
      {{"checkout", "-q", "HEAD", "--", "a.txt"}, kWritesFiles | kWritesIndex},
      {{"checkout", "-q", "otra"}, kSwitch},
      {{"switch", "otra"}, kSwitch},
      {{"restore", "--staged", "--", "a.txt"}, kWritesIndex},
      {{"clean", "-f", "--", "x"}, kWritesFiles},
      {{"reset", "-q", "--", "a.txt"}, kWritesIndex},
      {{"reset", "--soft", "HEAD~1"}, kWritesHead},
      {{"reset", "--mixed", "HEAD~1"}, kWritesIndex | kWritesHead},
      {{"reset", "-q", "--merge", "abc", "--"}, kWritesFiles | kWritesIndex | kWritesHead},
      {{"commit", "-q", "-m", "x"}, kWritesIndex | kWritesHead | kWritesState},
      {{"cherry-pick", "abc"}, kOperation},
      {{"revert", "--quit"}, kWritesState},
      {{"rebase", "--abort"}, kWritesFiles | kWritesIndex | kWritesHead | kWritesState},
      {{"merge", "--no-ff", "otra"}, kOperation},
      {{"stash", "list"}, 0},
      {{"stash", "drop", "stash@{0}"}, kWritesStash},
      {{"stash", "apply", "stash@{0}"}, kWritesFiles | kWritesIndex},
      {{"stash", "push", "-m", "x"}, kWritesFiles | kWritesIndex | kWritesStash},
      {{"branch", "--show-current"}, 0},
      {{"branch", "-d", "otra"}, kWritesRefs | kWritesHead},
      {{"tag", "-l"}, 0},
      {{"tag", "v2", "abc"}, kWritesRefs},
      {{"update-ref", "refs/stash", "abc"}, kWritesStash},
      {{"update-ref", "-m", "reset: moving", "HEAD", "a", "b"}, kWritesHead},
      {{"update-ref", "-d", "refs/heads/x"}, kWritesRefs},
      {{"symbolic-ref", "-q", "HEAD"}, 0},
      {{"symbolic-ref", "-m", "why", "HEAD", "refs/heads/main"}, kWritesHead},
      {{"config", "--get", "user.name"}, 0},
      {{"config", "--global", "user.name", "Ana"}, 0},
      {{"config", "branch.otra.remote", "origin"}, kWritesRefs},
      {{"remote", "-v"}, 0},
      {{"remote", "add", "otro", "u"}, kWritesRefs},
      {{"fetch", "--prune", "origin"}, kWritesRefs},
      {{"push", "--porcelain", "origin", "refs/tags/v1:refs/tags/v1"}, 0},
      {{"push", "--porcelain", "origin", "refs/heads/main:refs/heads/main"}, kWritesRefs},
      {{"pull", "--ff-only"}, kOperation},
      {{"worktree", "list", "--porcelain"}, 0},
      {{"worktree", "add", "/tmp/x", "-b", "y"}, kWritesRefs},
      {{"worktree", "remove", "--force", "/tmp/x"}, kWritesRemoval},
      {{"worktree", "prune"}, kWritesRemoval},
      {{"worktree", "unlock", "/tmp/x"}, kWritesRemoval},
      {{"submodule", "update", "--init", "--", "sub"}, kWritesFiles},
      {{"read-tree", "-m", "-u", "a"}, kWritesFiles | kWritesIndex},
      {{"some-new-command"}, kWritesEverything},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    EXPECT_EQ(describe_writes(git_writes(c.args)), describe_writes(c.writes)) << line;
  }
}

TEST(GitWrites, EachDeclarationAllowsWhatItsNameSays) {
  EXPECT_EQ(allowed_by(Writes::Nothing), 0);
  EXPECT_EQ(allowed_by(Writes::Index), kWritesFiles | kWritesIndex);
  EXPECT_EQ(allowed_by(Writes::Stash), kWritesStash);
  EXPECT_EQ(allowed_by(Writes::Refs), kWritesHead | kWritesRefs | kWritesStash);
  EXPECT_EQ(allowed_by(Writes::WorkTree), kWritesEverything);
  EXPECT_EQ(allowed_by(Writes::Removal), kWritesRemoval);
}

TEST(ServedCommand, ARunBeyondTheRowIsRefusedAndNamedAndASettlingCheckWritesOnlyOnceItsGateOpens) {
  ASSERT_TRUE(kHoldingEveryRun);
  testsupport::CaughtBreaches breaches;
  EXPECT_TRUE(hold_run_to_row({"commit", "-m", "x"})) << "outside a command nothing is held";
  {
    ServingCommand serving("stage_file", allowed_by(Writes::Index));
    EXPECT_TRUE(hold_run_to_row({"add", "--", "a.txt"}));
    EXPECT_TRUE(hold_run_to_row({"read-tree", "HEAD"}, true)) << "a scratch index of its own is no index of the row's";
    auto refused = hold_run_to_row({"reset", "--mixed", "HEAD~1"});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("`stage_file`"), std::string::npos) << refused.error();
    EXPECT_NE(refused.error().find("`git reset --mixed HEAD~1`"), std::string::npos) << refused.error();
    EXPECT_NE(refused.error().find("HEAD"), std::string::npos) << refused.error();
    EXPECT_FALSE(open_write_gate()) << "a writing command's gate was passed before its body";
  }
  int opened = 0;
  {
    ServingCommand serving("get_pending_rebase", 0, [&](GitWrites& once_open) -> std::optional<GateRefusal> {
      ++opened;
      once_open = allowed_by(Writes::WorkTree);
      return std::nullopt;
    });
    EXPECT_FALSE(hold_run_to_row({"rebase", "--quit"})) << "held to reading before its gate opens";
    EXPECT_TRUE(hold_run_to_row({"read-tree", "HEAD"}, true)) << "a scratch index is read for a check";
    EXPECT_FALSE(hold_run_to_row({"read-tree", "HEAD"})) << "the repository's index is not";
    std::optional<ServingCommand*> side;
    async_served(std::launch::async, [&] { side = ServingCommand::current(); }).get();
    EXPECT_EQ(side, &serving) << "a read run beside the body serves the same command";
    EXPECT_FALSE(open_write_gate());
    EXPECT_FALSE(open_write_gate());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(hold_run_to_row({"rebase", "--quit"}));
  }
  {
    ServingCommand serving("inspect_repository", 0, [](GitWrites& once_open) -> std::optional<GateRefusal> {
      once_open = kWritesEverything;
      return GateRefusal{Err(ErrKind::Locked, "bloqueado"), true};
    });
    auto shut = open_write_gate();
    ASSERT_TRUE(shut);
    EXPECT_TRUE(shut->git_at_work);
    EXPECT_FALSE(hold_run_to_row({"cherry-pick", "--quit"})) << "a shut gate keeps the check reading";
    EXPECT_FALSE(hold_write_to_row(kWritesState, "removed .git/MERGE_MSG"));
  }
  EXPECT_EQ(breaches.caught().size(), 5u);
}

}  // namespace
}  // namespace tw::git
