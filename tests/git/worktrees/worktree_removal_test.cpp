// remove_worktree and inspect_worktree_removal on a detached worktree with commits of its
// own: the removal is refused while no branch or tag holds them, what it would delete among
// ignored files is named beforehand, and the branch made at that commit lets it go.
#include "worktree_test_support.h"

namespace tw::git::wttest {
namespace {

class DetachedWork : public WorktreeRepo {
 protected:
  void SetUp() override {
    WorktreeRepo::SetUp();
    auto made = call("create_detached_worktree", {{"path", wt}, {"commitHash", second}});
    ASSERT_TRUE(made) << made.error();
    own = commit_files(wt, {{".gitignore", ".env\nbuild/\n*.o\n"}}, "ignorados");
    own = commit_files(wt, {{"a.txt", "tres\n"}, {"src/m.c", "int x;\n"}}, "propio");
    write_file(wt + "/.env", "SECRETO=1\n");
    write_file(wt + "/build/sub/salida", "x");
    write_file(wt + "/src/m.o", "x");
  }

  // Everything of the worktree's own work, and where it stands.
  void expect_kept() {
    EXPECT_TRUE(fs::is_directory(wt));
    EXPECT_EQ(head(wt), own);
    EXPECT_EQ(read_file(wt + "/.env"), "SECRETO=1\n");
    EXPECT_EQ(git_status(repo, {"cat-file", "-e", own + "^{commit}"}), 0);
  }

  std::string wt = dir / "suelto";
  std::string own;
};

TEST_F(DetachedWork, RemovalIsRefusedWithTheCountWhileNoRefHoldsTheCommits) {
  const std::string refusal =
      "El worktree tiene 2 commits que no están en ninguna rama ni etiqueta y se perderían al eliminarlo. "
      "Crea una rama en su HEAD (" +
      own.substr(0, 7) + ") antes de eliminarlo.";
  const std::string before = snapshot();
  EXPECT_EQ(error_of("remove_worktree", {{"path", wt}}), refusal);
  EXPECT_EQ(snapshot(), before);
  expect_kept();

  auto check = call("inspect_worktree_removal", {{"path", wt}});
  ASSERT_TRUE(check) << check.error();
  EXPECT_EQ(check.value(), (Json{{"head", own},
                                 {"keepAt", own},
                                 {"lostCommits", 2},
                                 {"lostCommitsMessage", refusal},
                                 {"ignoredFiles", {".env", "build/", "src/m.o"}}}));

  // The branch made at that commit, as the interface's action makes it, lets the worktree go.
  auto branch = call("create_branch", {{"name", "rescate"}, {"startPoint", own}});
  ASSERT_TRUE(branch) << branch.error();
  auto after = call("inspect_worktree_removal", {{"path", wt}});
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ(after.value()["lostCommits"], 0);
  EXPECT_TRUE(after.value()["lostCommitsMessage"].is_null());
  auto removed = call("remove_worktree", {{"path", wt}});
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_FALSE(fs::exists(wt));
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "refs/heads/rescate"})), own);
}

// Any branch, remote-tracking branch or tag at the HEAD keeps the commits; one further back
// leaves the rest counted, and a ref of another kind keeps nothing.
TEST_F(DetachedWork, WhatCountsAsKeptAndTheSingularMessage) {
  const std::string parent = trimmed(git_out(repo, {"rev-parse", own + "^"}));
  struct Case {
    std::string ref;     // made for this case only
    std::string target;  // the commit it names
    int lost;
  };
  const Case cases[] = {
      {"refs/heads/guardada", own, 0},    {"refs/tags/v1", own, 0},    {"refs/remotes/origin/guardada", own, 0},
      {"refs/heads/anterior", parent, 1}, {"refs/tags/v0", parent, 1}, {"refs/notes/otra", own, 2},
  };
  const std::string one =
      "El worktree tiene 1 commit que no está en ninguna rama ni etiqueta y se perdería al eliminarlo. "
      "Crea una rama en su HEAD (" +
      own.substr(0, 7) + ") antes de eliminarlo.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    git_out(repo, {"update-ref", c.ref, c.target});
    auto check = call("inspect_worktree_removal", {{"path", wt}});
    ASSERT_TRUE(check) << check.error();
    EXPECT_EQ(check.value()["lostCommits"], c.lost);
    if (c.lost == 1) {
      EXPECT_EQ(check.value()["lostCommitsMessage"], one);
      EXPECT_EQ(error_of("remove_worktree", {{"path", wt}}), one);
    }
    if (c.lost > 0) expect_kept();
    git_out(repo, {"update-ref", "-d", c.ref});
  }
}

// Commits made in the worktree and then left, with HEAD moved back or onto a branch, are
// held only by its HEAD's history, which the removal deletes: they count as lost, and the
// refusal names the newest of them, where a branch would keep them.
TEST_F(DetachedWork, CommitsOnlyItsHeadHistoryHoldsCountAsLost) {
  const std::string refusal =
      "El worktree tiene 2 commits que no están en ninguna rama ni etiqueta y se perderían al eliminarlo. "
      "Crea una rama en el más reciente (" +
      own.substr(0, 7) + ") antes de eliminarlo.";
  // Without the commits' .gitignore these files would be local changes.
  fs::remove(wt + "/.env");
  fs::remove_all(wt + "/build");
  fs::remove(wt + "/src/m.o");
  using Args = std::vector<std::string>;
  for (const Args& move : {Args{"checkout", "-q", "--detach", second}, Args{"checkout", "-q", "spare"}}) {
    SCOPED_TRACE(move.back());
    git_out(wt, move);
    const std::string before = snapshot();
    auto check = call("inspect_worktree_removal", {{"path", wt}});
    ASSERT_TRUE(check) << check.error();
    EXPECT_EQ(check.value()["head"], second);
    EXPECT_EQ(check.value()["lostCommits"], 2);
    EXPECT_EQ(check.value()["lostCommitsMessage"], refusal);
    EXPECT_EQ(check.value()["keepAt"], own);
    EXPECT_EQ(error_of("remove_worktree", {{"path", wt}}), refusal);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fs::is_directory(wt));
  }

  auto branch = call("create_branch", {{"name", "rescate"}, {"startPoint", own}});
  ASSERT_TRUE(branch) << branch.error();
  auto after = call("inspect_worktree_removal", {{"path", wt}});
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ(after.value()["lostCommits"], 0);
  auto removed = call("remove_worktree", {{"path", wt}});
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_FALSE(fs::exists(wt));
}

// A worktree on a branch loses nothing: its branch stays. Its ignored files are named as
// they are (a non-ASCII name included), and the inspection refuses what the removal refuses
// before looking at files.
TEST_F(WorktreeRepo, ABranchWorktreeLosesNothingAndItsIgnoredFilesAreNamed) {
  const std::string wt = dir / "trabajo";
  git_out(repo, {"worktree", "add", "-q", wt, "feature"});
  write_file(repo + "/.git/info/exclude", "*.log\n");
  write_file(wt + "/canción.log", "x");
  auto check = call("inspect_worktree_removal", {{"path", wt}});
  ASSERT_TRUE(check) << check.error();
  EXPECT_EQ(check.value(), (Json{{"head", first},
                                 {"keepAt", nullptr},
                                 {"lostCommits", 0},
                                 {"lostCommitsMessage", nullptr},
                                 {"ignoredFiles", {"canción.log"}}}));
  EXPECT_EQ(error_of("inspect_worktree_removal", {{"path", repo}}),
            "El worktree principal no se puede eliminar desde Tarnwick.");
  EXPECT_EQ(error_of("inspect_worktree_removal", {{"repoPath", wt}, {"path", wt}}),
            "Cierra esta pestaña antes de eliminar el worktree que está abierto.");
}

}  // namespace
}  // namespace tw::git::wttest
