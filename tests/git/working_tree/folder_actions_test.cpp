// Folder actions: stage, unstage, discard and the folder stash that leaves other folders
// untouched.
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Runs the folder command on a small tree and compares status, index and files inside and outside
// the chosen folder. The folder names are picked to expose loose matching: docs-old begins like
// docs, and w[x] read as a pattern would match wx. Tests first build a mix of staged, unstaged,
// untracked and sometimes ignored changes, then call folder() and check what is left. FailingGit
// stands in where a Git step has to fail or must not run.
class Folders : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    commit_files(repo,
                 {{"docs/a.md", "a\n"},
                  {"docs/deep/b.md", "b\n"},
                  {"src/main.c", "int x;\n"},
                  {"docs-old/c.md", "c\n"},
                  {"w[x]/d.txt", "d\n"},
                  {"wx/e.txt", "e\n"}},
                 "base");
  }
  std::string folder(const std::string& path, const std::string& action) {
    return call("change_repository_folder", {{"repoPath", repo}, {"folderPath", path}, {"action", action}});
  }
  // No copy of the index is left beside it.
  void expect_no_index_copies() {
    // Looks at the direct entries of .git only. A backward search from position 0 that finds
    // nothing means the name does not begin with the prefix.
    for (const auto& entry : fs::directory_iterator(repo + "/.git"))
      EXPECT_EQ(entry.path().filename().string().rfind("tarnwick-folder-index-", 0), std::string::npos);
  }
};

TEST_F(Folders, StageAndUnstageTakeTheWholeFolderAndNothingElse) {
  write_file(repo + "/docs/a.md", "a2\n");
  write_file(repo + "/docs/deep/new.md", "n\n");
  write_file(repo + "/docs-old/c.md", "c2\n");
  EXPECT_EQ(folder("docs", "stage"), "ok:null");
  // new.md was never tracked and still appears as A, so staging a folder takes new files at any
  // depth. The edit in docs-old is absent.
  EXPECT_EQ(staged(repo), "M\tdocs/a.md\nA\tdocs/deep/new.md\n");
  // The trailing slash is deliberate: unstage must treat "docs/" as the folder that "docs" named
  // above.
  EXPECT_EQ(folder("docs/", "unstage"), "ok:null");
  EXPECT_EQ(staged(repo), "");
  // The sibling is listed first because '-' sorts before '/'. The new file is untracked again, not
  // deleted.
  EXPECT_EQ(porcelain(repo), " M docs-old/c.md\n M docs/a.md\n?? docs/deep/new.md\n");
}

// As a glob, w[x] matches wx and not the folder really called w[x]. Staging and discarding must
// therefore hit the literal name, and the edit in wx/e.txt has to survive both.
TEST_F(Folders, FolderNamesAreMatchedLiterally) {
  write_file(repo + "/w[x]/d.txt", "d2\n");
  write_file(repo + "/wx/e.txt", "e2\n");
  EXPECT_EQ(folder("w[x]", "stage"), "ok:null");
  EXPECT_EQ(staged(repo), "M\tw[x]/d.txt\n");
  EXPECT_EQ(folder("w[x]", "discard"), "ok:null");
  EXPECT_EQ(read_file(repo + "/w[x]/d.txt"), "d\n");
  EXPECT_EQ(read_file(repo + "/wx/e.txt"), "e2\n");
}

TEST_F(Folders, DiscardDropsStagedUnstagedAndNewFilesOfTheFolderOnly) {
  write_file(repo + "/docs/a.md", "staged\n");
  write_file(repo + "/docs/added.md", "added\n");
  // The order of writes matters: what exists now is staged, while the later edits and files stay
  // out of the index. That includes .gitignore, which is why it shows as untracked in the expected
  // status.
  git_out(repo, {"add", "-A"});
  write_file(repo + "/docs/deep/b.md", "unstaged\n");
  write_file(repo + "/docs/deep/loose/new.md", "untracked\n");
  write_file(repo + "/src/main.c", "int y;\n");
  write_file(repo + "/.gitignore", "*.log\n");
  write_file(repo + "/docs/keep.log", "ignored\n");
  EXPECT_EQ(folder("docs", "discard"), "ok:null");
  EXPECT_EQ(porcelain(repo), " M src/main.c\n?? .gitignore\n");
  EXPECT_EQ(read_file(repo + "/docs/a.md"), "a\n");
  // added.md was staged but is in no commit, so there is no version to restore and discarding
  // means removing it.
  EXPECT_FALSE(fs::exists(repo + "/docs/added.md"));
  EXPECT_FALSE(fs::exists(repo + "/docs/deep/loose"));
  // Ignored files are not part of the discard. The status above does not list them, so this one is
  // checked on disk.
  EXPECT_TRUE(fs::exists(repo + "/docs/keep.log"));
}

TEST_F(Folders, DiscardOfAFolderWithOnlyNewFilesRunsNoRestore) {
  write_file(repo + "/fresh/one.txt", "1\n");
  write_file(repo + "/fresh/two/three.txt", "3\n");
  // A restore of a folder Git does not track would fail; here it is not run.
  FailingGit failing(env, dir / "fakegit", {"restore"});
  // Success is itself the proof: had a restore been run, the simulated failure would have come
  // back as an error, as in the next test.
  EXPECT_EQ(folder("fresh", "discard"), "ok:null");
  EXPECT_FALSE(fs::exists(repo + "/fresh/one.txt"));
  EXPECT_FALSE(fs::exists(repo + "/fresh/two"));
}

TEST_F(Folders, AFailedDiscardPutsTheStagedVersionsBack) {
  write_file(repo + "/docs/a.md", "staged version\n");
  git_out(repo, {"add", "docs/a.md"});
  // The index and the work tree now hold different text, so losing either version would show in
  // the checks below.
  write_file(repo + "/docs/a.md", "staged version\nplus work\n");
  // This listing has the mode, blob id, stage and path of every entry, so comparing it covers the
  // whole index and not just a.md.
  std::string index_before = git_out(repo, {"ls-files", "-s"});
  FailingGit failing(env, dir / "fakegit", {"restore"});
  EXPECT_EQ(folder("docs", "discard"), "error:fatal: simulated failure of restore");
  EXPECT_EQ(git_out(repo, {"ls-files", "-s"}), index_before);
  EXPECT_EQ(index_of(repo, "docs/a.md"), "staged version\n");
  EXPECT_EQ(read_file(repo + "/docs/a.md"), "staged version\nplus work\n");
  expect_no_index_copies();
}

TEST_F(Folders, StashingAFolderLeavesOtherFoldersUntouched) {
  write_file(repo + "/docs/a.md", "docs staged\n");
  write_file(repo + "/src/main.c", "int staged;\n");
  git_out(repo, {"add", "-A"});
  write_file(repo + "/docs/deep/b.md", "docs unstaged\n");
  write_file(repo + "/docs/new.md", "docs untracked\n");
  write_file(repo + "/src/main.c", "int staged;\nint unstaged;\n");
  write_file(repo + "/docs-old/c.md", "sibling unstaged\n");
  write_file(repo + "/src/untracked.c", "u\n");
  // At this point the index holds "int staged;\n" while the file has a second line as well. Both
  // layers are compared after the stash, since losing the split would leave the file itself
  // looking right.
  std::string src_index = index_of(repo, "src/main.c");

  EXPECT_EQ(folder("docs", "stash"), "ok:null");
  EXPECT_EQ(call("list_stashes", {{"repoPath", repo}}),
            R"(ok:[{"reference":"stash@{0}","message":"On main: Cambios en docs/"}])");
  // Nothing under docs remains. MM shows that src/main.c still has a staged and an unstaged
  // change.
  EXPECT_EQ(porcelain(repo), " M docs-old/c.md\nMM src/main.c\n?? src/untracked.c\n");
  EXPECT_EQ(index_of(repo, "src/main.c"), src_index);
  EXPECT_EQ(read_file(repo + "/src/main.c"), "int staged;\nint unstaged;\n");
  // The stash holds the folder alone: its staged part, its work tree and its new file.
  EXPECT_EQ(git_out(repo, {"diff", "--name-only", "stash@{0}^1", "stash@{0}^2"}), "docs/a.md\n");
  // A stash is a commit whose first parent is HEAD, whose second is the index and whose third
  // holds untracked files. The stash commit itself records the work tree, so its diff has the
  // staged a.md as well as the unstaged b.md.
  EXPECT_EQ(git_out(repo, {"diff", "--name-only", "stash@{0}^1", "stash@{0}"}), "docs/a.md\ndocs/deep/b.md\n");
  EXPECT_EQ(git_out(repo, {"ls-tree", "-r", "--name-only", "stash@{0}^3"}), "docs/new.md\n");
  expect_no_index_copies();

  // Popping it onto a clean tree brings the folder back as it was.
  git_out(repo, {"reset", "-q", "--hard"});
  git_out(repo, {"clean", "-fdq"});
  EXPECT_EQ(call("pop_stash", {{"repoPath", repo}, {"reference", "stash@{0}"}}).substr(0, 4), "ok:\"");
  // The staged part has to return to the index, not only to the file, so the pop must restore the
  // index as well.
  EXPECT_EQ(index_of(repo, "docs/a.md"), "docs staged\n");
  EXPECT_EQ(read_file(repo + "/docs/deep/b.md"), "docs unstaged\n");
  EXPECT_EQ(read_file(repo + "/docs/new.md"), "docs untracked\n");
}

TEST_F(Folders, WithoutCommitsStashIsRefusedAndUnstageLeavesTheFiles) {
  std::string fresh = dir / "fresh";
  init_with_identity(fresh);
  write_file(fresh + "/docs/a.md", "a\n");
  write_file(fresh + "/other.txt", "o\n");
  git_out(fresh, {"add", "-A"});
  write_file(fresh + "/docs/a.md", "a edited\n");
  // A separate helper is needed because folder() is tied to repo, which already has a commit.
  auto in_fresh = [&](const std::string& path, const std::string& action) {
    return call("change_repository_folder", {{"repoPath", fresh}, {"folderPath", path}, {"action", action}});
  };
  EXPECT_EQ(in_fresh("docs", "stash"), "error:Crea el primer commit antes de guardar un stash.");
  EXPECT_EQ(git_out(fresh, {"stash", "list"}), "");
  // There is no HEAD to take an earlier version from, so unstaging drops the docs entry from the
  // index. The file was edited after the add, so putting the staged text back over it would show
  // below.
  EXPECT_EQ(in_fresh("docs", "unstage"), "ok:null");
  EXPECT_EQ(git_out(fresh, {"ls-files"}), "other.txt\n");
  EXPECT_EQ(read_file(fresh + "/docs/a.md"), "a edited\n");
}

TEST_F(Folders, BadFoldersAndActionsAreRefusedBeforeGitRuns) {
  // A real change is waiting in docs, so a stage that was wrongly accepted would turn the final "
  // M" into "M ".
  write_file(repo + "/docs/a.md", "changed\n");
  struct Case {
    const char* path;
    const char* action;
    const char* answer;
  };
  // The answers separate the reasons: the repository itself or an odd spelling, a path that is
  // absolute or climbs with "..", an empty path, and an unknown action. "docs/../src" would end
  // inside the repository and is still refused. Action names are case sensitive, so "Stash" is not
  // "stash".
  const Case cases[] = {
      {".", "stage", "error:Selecciona una carpeta dentro del repositorio."},
      {"docs/./deep", "stage", "error:Selecciona una carpeta dentro del repositorio."},
      {"docs//deep", "stage", "error:Selecciona una carpeta dentro del repositorio."},
      {"docs/../src", "stage", "error:La ruta del archivo debe ser relativa al repositorio."},
      {"/docs", "stage", "error:La ruta del archivo debe ser relativa al repositorio."},
      {"", "stage", "error:El archivo seleccionado no tiene una ruta válida."},
      {"docs", "Stash", "error:La acción de carpeta no es válida."},
      {"docs", "", "error:La acción de carpeta no es válida."},
  };
  for (const Case& c : cases) EXPECT_EQ(folder(c.path, c.action), c.answer) << c.path << " " << c.action;
  EXPECT_EQ(porcelain(repo), " M docs/a.md\n");
}

}  // namespace
}  // namespace tw::git
