// Conflicts of merges, cherry-picks and stash applications: three versions read, one side
// taken, a result written safely, then staged as resolved.
#include <unistd.h>

#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Follows a conflict from the stopped merge, cherry-pick or stash to its resolution.
// get_conflict_versions reads the three versions from Git and the result from the work tree;
// resolve_conflict and write_conflict_result change only the work tree file, and stage_file then
// ends the conflict. Each command first needs the path to be a conflicted file, and this answer is
// what the tests expect when it is not. Refusals are checked against the files on disk as well,
// since a wrong write would cost the user's work.
constexpr const char* kNotConflicted = "error:El archivo seleccionado ya no tiene un conflicto pendiente.";

class Conflicts : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    // base is the common ancestor of the branches made later, and its files supply the base
    // versions. dir/x.txt stays out of merge_conflict, to serve as the file without a conflict.
    base = commit_files(repo, {{"f.txt", "base\n"}, {"gone.txt", "g\n"}, {"dir/x.txt", "x\n"}}, "base");
  }
  // main and side both change f.txt, side deletes gone.txt that main edits, and both add
  // new.txt differently; merging side stops with all three conflicted.
  void merge_conflict() {
    git_out(repo, {"checkout", "-q", "-b", "side"});
    fs::remove(repo + "/gone.txt");
    // side has to be committed before main is checked out again, so that main still has the base
    // files and the two histories part there.
    side = commit_files(repo, {{"f.txt", "theirs\n"}, {"new.txt", "theirs new\n"}}, "side");
    git_out(repo, {"checkout", "-q", "main"});
    commit_files(repo, {{"f.txt", "ours\n"}, {"gone.txt", "g edited\n"}, {"new.txt", "ours new\n"}}, "main");
    EXPECT_NE(git_status(repo, {"merge", "side"}), 0);
  }
  // Gives the whole answer as text, so tests compare each key, the order of the keys and null
  // against an empty string.
  std::string versions(const std::string& path) {
    return call("get_conflict_versions", {{"repoPath", repo}, {"filePath", path}});
  }
  std::string write(const std::string& path, const std::string& content) {
    return call("write_conflict_result", {{"repoPath", repo}, {"filePath", path}, {"content", content}});
  }
  std::string base, side;
};

TEST_F(Conflicts, MergeConflictsReadInTheirThreeVersions) {
  merge_conflict();
  EXPECT_EQ(
      versions("f.txt"),
      R"(ok:{"path":"f.txt","base":"base\n","ours":"ours\n","theirs":"theirs\n","result":"<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> side\n","isText":true})");
  // Added on both sides: no base.
  EXPECT_EQ(
      versions("new.txt"),
      R"(ok:{"path":"new.txt","base":null,"ours":"ours new\n","theirs":"theirs new\n","result":"<<<<<<< HEAD\nours new\n=======\ntheirs new\n>>>>>>> side\n","isText":true})");
  // Deleted by them: no theirs; the work tree keeps our file.
  EXPECT_EQ(
      versions("gone.txt"),
      R"(ok:{"path":"gone.txt","base":"g\n","ours":"g edited\n","theirs":null,"result":"g edited\n","isText":true})");
  // Only the result turns null: the other versions come from Git, not from the work tree.
  fs::remove(repo + "/gone.txt");
  EXPECT_EQ(versions("gone.txt"),
            R"(ok:{"path":"gone.txt","base":"g\n","ours":"g edited\n","theirs":null,"result":null,"isText":true})");
}

TEST_F(Conflicts, WritingAResultThenStagingResolvesTheFile) {
  merge_conflict();
  // The mixed line ends and the missing final newline must reach the disk as they are, with
  // nothing normalized.
  EXPECT_EQ(write("f.txt", "uno\r\ndos sin salto"), "ok:null");
  EXPECT_EQ(read_file(repo + "/f.txt"), "uno\r\ndos sin salto");
  // "UU" means that both sides are still unmerged: writing a result doesn't resolve the file, only
  // staging does.
  EXPECT_NE(porcelain(repo).find("UU f.txt"), std::string::npos);
  // A conflicted file missing from the work tree is created.
  fs::remove(repo + "/gone.txt");
  EXPECT_EQ(write("gone.txt", "restored\n"), "ok:null");
  EXPECT_EQ(read_file(repo + "/gone.txt"), "restored\n");
  EXPECT_EQ(call("stage_file",
                 {{"repoPath", repo}, {"filePath", "f.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}}),
            "ok:null");
  // Once staged, the file can be neither read nor written as a conflict, and the index keeps the
  // earlier result instead of "again".
  EXPECT_EQ(versions("f.txt"), kNotConflicted);
  EXPECT_EQ(write("f.txt", "again\n"), kNotConflicted);
  EXPECT_EQ(index_of(repo, "f.txt"), "uno\r\ndos sin salto");
}

TEST_F(Conflicts, TakingOneSide) {
  merge_conflict();
  // Only the exact words "ours" and "theirs" are sides; "Theirs" below is refused for its capital
  // letter.
  EXPECT_EQ(call("resolve_conflict", {{"repoPath", repo}, {"filePath", "f.txt"}, {"side", "both"}}),
            "error:La versión de conflicto seleccionada no es válida.");
  EXPECT_EQ(call("resolve_conflict", {{"repoPath", repo}, {"filePath", "f.txt"}, {"side", "Theirs"}}),
            "error:La versión de conflicto seleccionada no es válida.");
  EXPECT_EQ(call("resolve_conflict", {{"repoPath", repo}, {"filePath", "f.txt"}, {"side", "theirs"}}), "ok:null");
  EXPECT_EQ(read_file(repo + "/f.txt"), "theirs\n");
  // Taking a side replaces the file's content but leaves it conflicted until it is staged.
  EXPECT_NE(porcelain(repo).find("UU f.txt"), std::string::npos);
  // A file added on both sides has no base version, and a side can still be taken.
  EXPECT_EQ(call("resolve_conflict", {{"repoPath", repo}, {"filePath", "new.txt"}, {"side", "ours"}}), "ok:null");
  EXPECT_EQ(read_file(repo + "/new.txt"), "ours new\n");
}

TEST_F(Conflicts, AFolderIsNeverTreatedAsOneConflictedFile) {
  git_out(repo, {"checkout", "-q", "-b", "side"});
  commit_files(repo, {{"dir/x.txt", "theirs\n"}}, "side");
  git_out(repo, {"checkout", "-q", "main"});
  commit_files(repo, {{"dir/x.txt", "ours\n"}, {"dir/y.txt", "y\n"}}, "main");
  EXPECT_NE(git_status(repo, {"merge", "side"}), 0);
  // dir/y.txt has no conflict but sits beside one. Taking a side for the whole folder would have
  // Git write every file under it and lose this unsaved text.
  write_file(repo + "/dir/y.txt", "unsaved work\n");
  // Git lists a conflict under "dir", so asking only whether the path has unmerged entries would
  // accept the folder; the path must itself be the conflicted file.
  EXPECT_EQ(call("resolve_conflict", {{"repoPath", repo}, {"filePath", "dir"}, {"side", "ours"}}), kNotConflicted);
  EXPECT_EQ(versions("dir"), kNotConflicted);
  EXPECT_EQ(read_file(repo + "/dir/y.txt"), "unsaved work\n");
}

TEST_F(Conflicts, FilesWithoutConflictsAndBadPaths) {
  merge_conflict();
  EXPECT_EQ(versions("dir/x.txt"), kNotConflicted);
  EXPECT_EQ(call("resolve_conflict", {{"repoPath", repo}, {"filePath", "dir/x.txt"}, {"side", "ours"}}),
            kNotConflicted);
  EXPECT_EQ(write("dir/x.txt", "no"), kNotConflicted);
  EXPECT_EQ(read_file(repo + "/dir/x.txt"), "x\n");
  // A path that climbs out of the repository, or a blank one, gets an answer about the path itself
  // rather than about a missing conflict.
  EXPECT_EQ(write("../f.txt", "no"), "error:La ruta del archivo debe ser relativa al repositorio.");
  EXPECT_EQ(versions(" "), "error:El archivo seleccionado no tiene una ruta válida.");
}

TEST_F(Conflicts, WritesNeverGoThroughLinks) {
  merge_conflict();
  std::string outside = dir / "outside";
  fs::create_directories(outside);
  write_file(outside + "/f.txt", "outside\n");
  // The conflicted file replaced by a link to a file outside the repository.
  fs::remove(repo + "/f.txt");
  // Git still holds f.txt as conflicted, so the write below passes that check and must be stopped
  // by the link alone.
  fs::create_symlink(outside + "/f.txt", repo + "/f.txt");
  EXPECT_EQ(write("f.txt", "evil\n"), "error:No se puede guardar un conflicto a través de un enlace simbólico.");
  EXPECT_EQ(read_file(outside + "/f.txt"), "outside\n");
  // The link isn't followed for reading either: the result is null, not "outside", while Git's
  // three versions are still given.
  EXPECT_EQ(versions("f.txt"),
            R"(ok:{"path":"f.txt","base":"base\n","ours":"ours\n","theirs":"theirs\n","result":null,"isText":true})");
  // A conflicted path whose folder is a link that leads outside.
  git_out(repo, {"merge", "--abort"});
  git_out(repo, {"checkout", "-q", "-f", "main"});
  // Starting from base makes both branches add sub/c.txt independently, which is what makes the
  // merge stop.
  git_out(repo, {"checkout", "-q", "-b", "side2", base});
  commit_files(repo, {{"sub/c.txt", "theirs\n"}}, "side2");
  git_out(repo, {"checkout", "-q", "main"});
  commit_files(repo, {{"sub/c.txt", "ours\n"}}, "main2");
  EXPECT_NE(git_status(repo, {"merge", "side2"}), 0);
  fs::remove_all(repo + "/sub");
  // The folder is swapped only after the merge has stopped. The last part of the path is then an
  // ordinary file, so a check of the file alone would miss the link above it.
  fs::create_directory_symlink(outside, repo + "/sub");
  write_file(outside + "/c.txt", "outside c\n");
  EXPECT_EQ(write("sub/c.txt", "evil\n"), "error:La ruta del archivo debe permanecer dentro del repositorio.");
  EXPECT_EQ(read_file(outside + "/c.txt"), "outside c\n");
}

TEST_F(Conflicts, CherryPickAndStashApplyConflictsAreResolvedTheSameWay) {
  git_out(repo, {"checkout", "-q", "-b", "side"});
  std::string pick = commit_files(repo, {{"f.txt", "picked\n"}}, "pick");
  git_out(repo, {"checkout", "-q", "main"});
  commit_files(repo, {{"f.txt", "main\n"}}, "main");
  // rfind with position 0 tests only the start of the text, since the words of Git that follow
  // aren't fixed here.
  EXPECT_EQ(call("cherry_pick_commit", {{"repoPath", repo}, {"commitHash", pick}}).rfind("error:", 0), 0u);
  // In a cherry-pick, ours is the current branch and theirs the picked commit; its closing marker
  // carries the short hash and the subject.
  EXPECT_EQ(
      versions("f.txt"),
      R"(ok:{"path":"f.txt","base":"base\n","ours":"main\n","theirs":"picked\n","result":"<<<<<<< HEAD\nmain\n=======\npicked\n>>>>>>> )" +
          pick.substr(0, 7) + R"( (pick)\n","isText":true})");
  // The cherry-pick must be ended first, because Git refuses to stash while files are unmerged.
  EXPECT_EQ(call("abort_cherry_pick", {{"repoPath", repo}}), "ok:\"\"");

  write_file(repo + "/f.txt", "stashed\n");
  EXPECT_EQ(call("create_stash", {{"repoPath", repo}, {"message", "s"}}).substr(0, 4), "ok:\"");
  // The stash was made on "main", which becomes the base; this commit changes the same line, so
  // applying the stash conflicts. The markers then carry Git's labels for stashes instead of
  // branch names.
  commit_files(repo, {{"f.txt", "moved on\n"}}, "later");
  EXPECT_EQ(call("apply_stash", {{"repoPath", repo}, {"reference", "stash@{0}"}}).rfind("error:", 0), 0u);
  EXPECT_EQ(
      versions("f.txt"),
      R"(ok:{"path":"f.txt","base":"main\n","ours":"moved on\n","theirs":"stashed\n","result":"<<<<<<< Updated upstream\nmoved on\n=======\nstashed\n>>>>>>> Stashed changes\n","isText":true})");
  // Here theirs is the stashed text, and staging it ends the conflict just as in a merge.
  EXPECT_EQ(call("resolve_conflict", {{"repoPath", repo}, {"filePath", "f.txt"}, {"side", "theirs"}}), "ok:null");
  EXPECT_EQ(call("stage_file",
                 {{"repoPath", repo}, {"filePath", "f.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}}),
            "ok:null");
  EXPECT_EQ(index_of(repo, "f.txt"), "stashed\n");
}

}  // namespace
}  // namespace tw::git
