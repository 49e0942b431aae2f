// Whole-file staging, unstaging and discarding against real repositories.
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// The base commit holds a file literally named *.txt beside a.txt and moved.txt. Read as a
// pattern, that name matches all three, so a command that fails to take paths literally can be
// caught touching the others.
class Staging : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    commit_files(repo, {{"a.txt", "a\n"}, {"*.txt", "star\n"}, {"moved.txt", "m1\nm2\nm3\n"}}, "base");
  }
  // Arguments for stage_file, also used for unstage_file. Passing old names the path a file was
  // moved from; by default it is null.
  Json file(const std::string& path, Json old = nullptr) {
    return {{"repoPath", repo}, {"filePath", path}, {"oldPath", old}, {"markersConfirmed", false}};
  }
};

TEST_F(Staging, StageFileStagesExactlyTheNamedPathWhateverItsChange) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    const char* path;
    const char* staged;
  };
  // The expected text is the whole list of staged changes, status letter, tab and path, so an
  // extra staged file fails the case too. The deleted case needs a path that no longer exists on
  // disk to be accepted.
  const Case cases[] = {
      {"modified", [](const std::string& r) { write_file(r + "/a.txt", "a2\n"); }, "a.txt", "M\ta.txt\n"},
      {"untracked", [](const std::string& r) { write_file(r + "/new.txt", "n\n"); }, "new.txt", "A\tnew.txt\n"},
      {"deleted", [](const std::string& r) { fs::remove(r + "/a.txt"); }, "a.txt", "D\ta.txt\n"},
      {"wildcard name", [](const std::string& r) { write_file(r + "/*.txt", "star2\n"); }, "*.txt", "M\t*.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(repo);
    EXPECT_EQ(call("stage_file", file(c.path)), "ok:null");
    EXPECT_EQ(staged(repo), c.staged);
    git_out(repo, {"reset", "-q", "--hard"});
    git_out(repo, {"clean", "-fdq"});
  }
}

TEST_F(Staging, OldPathNullEmptyOrEqualStagesOnlyThePath) {
  write_file(repo + "/a.txt", "changed\n");
  // A second change that must stay unstaged; without it, staging too much would go unnoticed.
  write_file(repo + "/moved.txt", "changed\n");
  for (Json old : {Json(nullptr), Json(""), Json("a.txt")}) {
    EXPECT_EQ(call("stage_file", file("a.txt", old)), "ok:null");
    EXPECT_EQ(staged(repo), "M\ta.txt\n");
    // This reset keeps the work tree, so both edits are there again for the next value of old.
    git_out(repo, {"reset", "-q"});
  }
}

TEST_F(Staging, AMovedFileStagedWithItsOldPathStagesTheRemovalAndTheAddition) {
  // Renamed on disk only, so Git sees a missing moved.txt and an untracked renamed.txt. R100
  // appears only when both halves are staged: the addition alone would show as A, the removal
  // alone as D.
  fs::rename(repo + "/moved.txt", repo + "/renamed.txt");
  EXPECT_EQ(call("stage_file", file("renamed.txt", "moved.txt")), "ok:null");
  EXPECT_EQ(git_out(repo, {"diff", "--cached", "--name-status", "-M"}), "R100\tmoved.txt\trenamed.txt\n");
}

TEST_F(Staging, ARenamedThenEditedFileStagesUnstagesAndDiscards) {
  // git mv has already staged the move, so moved.txt is in neither the index nor the work tree
  // when stage_file gets it as the old path. That must not make the command fail.
  git_out(repo, {"mv", "moved.txt", "renamed.txt"});
  write_file(repo + "/renamed.txt", "m1\nm2\nm3\nm4\n");
  EXPECT_EQ(call("stage_file", file("renamed.txt", "moved.txt")), "ok:null");
  EXPECT_EQ(index_of(repo, "renamed.txt"), "m1\nm2\nm3\nm4\n");

  write_file(repo + "/renamed.txt", "edited again\n");
  // Discarding goes back to the staged version, so the line m4 stays. Going back to the commit
  // would leave only m1 to m3.
  EXPECT_EQ(call("discard_file",
                 {{"repoPath", repo}, {"filePath", "renamed.txt"}, {"oldPath", "moved.txt"}, {"kind", "renamed"}}),
            "ok:null");
  EXPECT_EQ(read_file(repo + "/renamed.txt"), "m1\nm2\nm3\nm4\n");

  EXPECT_EQ(call("unstage_file", file("renamed.txt", "moved.txt")), "ok:null");
  EXPECT_EQ(staged(repo), "");
  // Unstaging restores both paths in the index to the commit and leaves the disk alone: moved.txt
  // is tracked again but missing, and renamed.txt is untracked.
  EXPECT_EQ(porcelain(repo), " D moved.txt\n?? renamed.txt\n");
}

TEST_F(Staging, UnstageFileKeepsTheWorkTree) {
  write_file(repo + "/a.txt", "staged\n");
  git_out(repo, {"add", "a.txt"});
  // Now the commit, the index and the work tree hold three different versions. Only the index may
  // change, back to the commit's.
  write_file(repo + "/a.txt", "staged\nand more\n");
  EXPECT_EQ(call("unstage_file", file("a.txt")), "ok:null");
  EXPECT_EQ(staged(repo), "");
  EXPECT_EQ(read_file(repo + "/a.txt"), "staged\nand more\n");
}

TEST_F(Staging, UnstageAllLeavesEveryChangeInTheFolder) {
  write_file(repo + "/a.txt", "x\n");
  write_file(repo + "/sub/new.txt", "n\n");
  git_out(repo, {"add", "-A"});
  // Called from a subfolder, yet a.txt outside it must be unstaged as well.
  EXPECT_EQ(call("unstage_all_files", {{"repoPath", repo + "/sub"}}), "ok:null");
  EXPECT_EQ(staged(repo), "");
  EXPECT_EQ(porcelain(repo), " M a.txt\n?? sub/new.txt\n");
}

// With no commit there is no version to put back, so unstaging means dropping the entry from the
// index.
TEST_F(Staging, WithoutCommitsUnstagingLeavesTheIndexAndKeepsTheFiles) {
  std::string fresh = dir / "fresh";
  init_with_identity(fresh);
  write_file(fresh + "/one.txt", "1\n");
  write_file(fresh + "/two.txt", "2\n");
  git_out(fresh, {"add", "-A"});
  // The staged content now differs from the file, a state in which a plain git rm --cached refuses
  // to drop the entry unless forced.
  write_file(fresh + "/one.txt", "1 edited after staging\n");
  EXPECT_EQ(call("unstage_file", {{"repoPath", fresh}, {"filePath", "one.txt"}, {"oldPath", nullptr}}), "ok:null");
  EXPECT_EQ(git_out(fresh, {"ls-files"}), "two.txt\n");
  EXPECT_EQ(call("unstage_all_files", {{"repoPath", fresh}}), "ok:null");
  EXPECT_EQ(git_out(fresh, {"ls-files"}), "");
  EXPECT_EQ(read_file(fresh + "/one.txt"), "1 edited after staging\n");
  EXPECT_EQ(read_file(fresh + "/two.txt"), "2\n");
}

TEST_F(Staging, DiscardTouchesOnlyTheNamedFileNeverAPatternMatch) {
  write_file(repo + "/a.txt", "keep me\n");
  write_file(repo + "/*.txt", "discard me\n");
  write_file(repo + "/[ab].log", "untracked, delete me\n");
  write_file(repo + "/a.log", "untracked, keep me\n");
  EXPECT_EQ(
      call("discard_file", {{"repoPath", repo}, {"filePath", "*.txt"}, {"oldPath", nullptr}, {"kind", "modified"}}),
      "ok:null");
  EXPECT_EQ(
      call("discard_file", {{"repoPath", repo}, {"filePath", "[ab].log"}, {"oldPath", nullptr}, {"kind", "untracked"}}),
      "ok:null");
  EXPECT_EQ(read_file(repo + "/*.txt"), "star\n");
  EXPECT_EQ(read_file(repo + "/a.txt"), "keep me\n");
  EXPECT_FALSE(fs::exists(repo + "/[ab].log"));
  EXPECT_EQ(read_file(repo + "/a.log"), "untracked, keep me\n");
}

// The index and the work tree agree, so there is nothing to discard. Restoring from the commit
// instead would bring back "a\n" and lose the staged text.
TEST_F(Staging, DiscardOfAFullyStagedFileChangesNothing) {
  write_file(repo + "/a.txt", "staged\n");
  git_out(repo, {"add", "a.txt"});
  EXPECT_EQ(
      call("discard_file", {{"repoPath", repo}, {"filePath", "a.txt"}, {"oldPath", nullptr}, {"kind", "modified"}}),
      "ok:null");
  EXPECT_EQ(read_file(repo + "/a.txt"), "staged\n");
  EXPECT_EQ(staged(repo), "M\ta.txt\n");
}

TEST_F(Staging, KindIsComparedExactly) {
  write_file(repo + "/new.txt", "n\n");
  write_file(repo + "/a.txt", "edited\n");
  // Only the kinds of a status entry are known; nothing else is read as "modified".
  for (const char* kind : {"Untracked", "", "modificado", "untracked ", "ignored"}) {
    SCOPED_TRACE(kind);
    // Both files are tried because a wrong guess harms them differently: taken as untracked,
    // new.txt would be deleted; taken as modified, a.txt would lose its edit.
    for (const char* path : {"new.txt", "a.txt"})
      EXPECT_EQ(call("discard_file", {{"repoPath", repo}, {"filePath", path}, {"oldPath", nullptr}, {"kind", kind}}),
                "error:El tipo de cambio del archivo no es válido.");
  }
  EXPECT_EQ(read_file(repo + "/new.txt"), "n\n");
  EXPECT_EQ(read_file(repo + "/a.txt"), "edited\n");
}

TEST_F(Staging, BadPathsAndRepositoriesAreRefusedBeforeGitRuns) {
  // Leaves a real change ready, so a bad path that was shortened or resolved to a.txt would show
  // up as a staged or discarded file.
  write_file(repo + "/a.txt", "changed\n");
  struct Case {
    Json args;
    const char* answer;
  };
  // The length 10 counts five characters of a.txt, the zero byte and four of junk. Without it the
  // string would end at the zero byte and become the valid path a.txt. In the sub/../../x case the
  // file path is fine, so the refusal comes from the old path.
  const Case cases[] = {
      {file("../a.txt"), "error:La ruta del archivo debe ser relativa al repositorio."},
      {file("/etc/passwd"), "error:La ruta del archivo debe ser relativa al repositorio."},
      {file("  "), "error:El archivo seleccionado no tiene una ruta válida."},
      {file("a.txt", "sub/../../x"), "error:La ruta del archivo debe ser relativa al repositorio."},
      {file(std::string("a.txt\0junk", 10)), "error:El archivo seleccionado no tiene una ruta válida."},
      {{{"repoPath", repo + "/missing"}, {"filePath", "a.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}},
       "error:El repositorio seleccionado ya no está disponible."},
      // Git's words stay beside the sentence, as its detail.
      {{{"repoPath", dir.path()}, {"filePath", "a.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}},
       "error:La carpeta seleccionada no es un repositorio Git. | detail:fatal: not a git repository (or any of the "
       "parent directories): .git"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(call("stage_file", c.args), c.answer);
    Json discard = c.args;
    // A valid kind, so the answer can only be about the path or the repository, and must match the
    // one from stage_file.
    discard["kind"] = "modified";
    EXPECT_EQ(call("discard_file", discard), c.answer);
  }
  EXPECT_EQ(staged(repo), "");
  EXPECT_EQ(read_file(repo + "/a.txt"), "changed\n");
}

TEST_F(Staging, ArgumentErrorsComeFromTheCommandLayer) {
  // Only the error: prefix is checked, so the wording of these messages is left open.
  EXPECT_EQ(call("stage_file", {{"repoPath", repo}}).rfind("error:", 0), 0u);
  EXPECT_EQ(call("apply_file_hunk", {{"repoPath", repo}, {"filePath", "a.txt"}, {"patch", "x"}, {"reverse", "yes"}})
                .rfind("error:", 0),
            0u);
}

}  // namespace
}  // namespace tw::git
