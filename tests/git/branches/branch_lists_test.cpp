/*
 * Checks the lists of local and remote-tracking branches against real repositories put together
 * with Git commands. names_of flattens a list into one string, so that names, order and the
 * current branch are compared in one go, while upstream details are compared field by field. The
 * tracking test depends on the order of its pushes, fetches and prunes, since each of them changes
 * what the clone knows about the remote, and it ends by asking the app's command for the same
 * records as JSON.
 */
#include "git/branches/branch_lists.h"

#include <gtest/gtest.h>

#include "app/headless_app.h"
#include "branch_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

// Joins the names with commas and marks the current branch with a star, as in `main*,dev`. An
// empty list gives an empty string.
std::string names_of(const std::vector<GitBranch>& branches) {
  std::string out;
  for (const GitBranch& b : branches) out += (out.empty() ? "" : ",") + b.name + (b.current ? "*" : "");
  return out;
}

TEST(ListBranches, TrackingCountsAgainstARealRemote) {
  ClonedRepo repo;
  // main: 2 local commits the remote lacks, 1 remote commit not yet merged.
  commit_files(repo.seed, {{"b.txt", "remote\n"}}, "remote side");
  git_out(repo.seed, {"push", "-q", "origin", "main"});
  commit_files(repo.root, {{"c.txt", "1\n"}}, "local 1");
  commit_files(repo.root, {{"d.txt", "2\n"}}, "local 2");
  // Until this fetch the clone's origin/main stays at the shared commit, and main would count as 0
  // behind instead of 1.
  git_out(repo.root, {"fetch", "-q", "origin"});
  // feature: tracked, then deleted on the remote and pruned: its upstream is gone.
  git_out(repo.seed, {"push", "-q", "origin", "main:feature"});
  git_out(repo.root, {"fetch", "-q", "origin"});
  // Tracking can be set up just while origin/feature exists, so this must come before the remote
  // deletion and the prune.
  git_out(repo.root, {"branch", "--track", "feature", "origin/feature"});
  git_out(repo.seed, {"push", "-q", "origin", "--delete", "feature"});
  git_out(repo.root, {"fetch", "-q", "--prune", "origin"});
  // behind-only, and no upstream at all; a tag shares a branch's name.
  git_out(repo.root, {"branch", "--track", "late", "origin/main"});
  // Moves the branch back past the two local commits to the shared one, without touching its
  // upstream setting. origin/main is one commit further on, hence 0 ahead and 1 behind.
  git_out(repo.root, {"update-ref", "refs/heads/late", "HEAD~2"});
  git_out(repo.root, {"branch", "solo"});
  git_out(repo.root, {"tag", "solo"});

  auto branches = list_local_branches(repo.root, system_git());
  ASSERT_TRUE(branches) << branches.error();
  EXPECT_EQ(names_of(branches.value()), "main*,feature,late,solo");
  struct Expect {
    std::optional<std::string> upstream;
    bool gone;
    std::uint32_t ahead, behind;
  };
  // Rows follow the order of the names checked above: main, feature, late, solo. A gone upstream
  // keeps its name but counts 0 and 0.
  const Expect expected[] = {
      {"origin/main", false, 2, 1}, {"origin/feature", true, 0, 0}, {"origin/main", false, 0, 1}, {{}, false, 0, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    const GitBranch& b = branches.value()[i];
    EXPECT_EQ(b.upstream, expected[i].upstream) << b.name;
    EXPECT_EQ(b.upstream_gone, expected[i].gone) << b.name;
    EXPECT_EQ(b.ahead, expected[i].ahead) << b.name;
    EXPECT_EQ(b.behind, expected[i].behind) << b.name;
  }

  // The command answers the same records in the same order, keys in the published order.
  HeadlessApp app;
  auto answer = app.call("list_branches", Json{{"repoPath", repo.root + "/"}});
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(answer.value().size(), 4u);
  EXPECT_EQ(answer.value()[0].dump(),
            R"({"name":"main","current":true,"upstream":"origin/main","ahead":2,"behind":1,"upstreamGone":false})");
  EXPECT_EQ(
      answer.value()[1].dump(),
      R"({"name":"feature","current":false,"upstream":"origin/feature","ahead":0,"behind":0,"upstreamGone":true})");
  EXPECT_EQ(answer.value()[3].dump(),
            R"({"name":"solo","current":false,"upstream":null,"ahead":0,"behind":0,"upstreamGone":false})");
}

TEST(ListBranches, OrderByCaseFoldedNameWithTheCurrentBranchFirst) {
  TempDir dir;
  init_repo(dir.path());
  EXPECT_EQ(names_of(list_local_branches(dir.path(), system_git()).value()), "");  // no commits yet
  commit_files(dir.path(), {{"a", "a"}}, "one");
  // `Main` beside `main` needs a disk that tells case apart, since Git keeps loose references as
  // files.
  for (const char* name : {"Main", "alpha", "Ñandú", "ñu", "Zeta", "éclair"}) git_out(dir.path(), {"branch", name});
  git_out(dir.path(), {"checkout", "-q", "--detach"});
  // With a detached HEAD no branch is moved to the front. `Main` and `main` fold to the same text
  // and the capital goes first; accented letters are not reduced to their base letter, so `éclair`
  // comes after `Zeta`.
  EXPECT_EQ(names_of(list_local_branches(dir.path(), system_git()).value()), "alpha,Main,main,Zeta,éclair,Ñandú,ñu");
  git_out(dir.path(), {"checkout", "-q", "main"});
  EXPECT_EQ(names_of(list_local_branches(dir.path(), system_git()).value()), "main*,alpha,Main,Zeta,éclair,Ñandú,ñu");
  git_out(dir.path(), {"checkout", "-q", "Main"});
  EXPECT_EQ(names_of(list_local_branches(dir.path(), system_git()).value()), "Main*,alpha,main,Zeta,éclair,Ñandú,ñu");
}

TEST(ListRemoteBranches, SymbolicReferencesLeftOutAndNamesSorted) {
  ClonedRepo repo;
  git_out(repo.seed, {"push", "-q", "origin", "main:Beta", "main:alpha", "main:team/x"});
  git_out(repo.root, {"fetch", "-q", "origin"});
  // Creates origin/HEAD as a symbolic reference to origin/main; the expected list must not show
  // it.
  git_out(repo.root, {"remote", "set-head", "origin", "main"});
  // A local branch literally named like a remote-tracking branch does not disturb the list.
  git_out(repo.root, {"branch", "origin/main"});
  auto branches = list_remote_branches(repo.root, system_git());
  ASSERT_TRUE(branches) << branches.error();
  EXPECT_EQ(names_of(branches.value()), "origin/alpha,origin/Beta,origin/main,origin/team/x");
  for (const GitBranch& b : branches.value()) {
    EXPECT_FALSE(b.current || b.upstream || b.ahead || b.behind) << b.name;
  }
  // The second column holds the target of a symbolic reference. So `a` is dropped, `b` and `c`
  // stay because theirs is empty or blank, the line without a name is skipped, and `z` loses its
  // carriage return.
  EXPECT_EQ(names_of(parse_remote_branches("b\t\na\trefs/remotes/a/main\n\t\nz\r\n  c  \t  \n")), "b,c,z");
  EXPECT_FALSE(list_remote_branches(repo.dir / "missing", system_git()));
}

}  // namespace
}  // namespace tw::git
