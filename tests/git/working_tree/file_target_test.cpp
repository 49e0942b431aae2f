// Single-file commands act on one file only: folder spellings and folders are refused, a
// former path is touched only when the file really moved away from it, an untracked nested
// repository is never reported as deleted, and a hunk patch must name the selected file.
#include "git/working_tree/patch_paths.h"
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Sends paths and patches to the single-file commands and checks that a refusal changes nothing
// and an accepted call changes only its target. The helpers args and run build the JSON for each
// command, and tests compare exact answers plus repository state captured beforehand. Loops that
// modify the repository return it to the base commit between cases with reset and clean. The last
// test calls check_patch_paths directly on patches, mostly produced by Git. The text below is left
// open after «, and the test that uses it appends the offending path and the closing mark.
constexpr const char* kNotAFile = "error:La ruta no corresponde a un archivo: «";

class FileTargets : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    commit_files(repo, {{"a.txt", "a1\na2\na3\n"}, {"sub/b.txt", "b1\nb2\n"}, {"sub/c.txt", "c\n"}}, "base");
  }
  // An omitted former path becomes JSON null, which stands for a file that was not moved.
  Json args(const std::string& path, Json old = nullptr) {
    return {{"repoPath", repo}, {"filePath", path}, {"oldPath", std::move(old)}, {"markersConfirmed", false}};
  }
  // Adds to the common arguments only the fields a command takes: kind for discarding, reverse and
  // patch for the hunk commands. One table of names can therefore drive them all.
  std::string run(const std::string& command, const std::string& path, Json old, const std::string& patch = "") {
    Json call_args = args(path, std::move(old));
    if (command == "discard_file") call_args["kind"] = "modified";
    // This name exists only in the test: it is sent as discard_file with kind "untracked", so
    // deletion can sit in the same lists as the real commands.
    if (command == "delete_untracked") {
      call_args["kind"] = "untracked";
      return call("discard_file", call_args);
    }
    if (command == "apply_file_hunk") call_args["reverse"] = false;
    if (command == "apply_file_hunk" || command == "discard_file_hunk") call_args["patch"] = patch;
    return call(command, call_args);
  }
};

TEST_F(FileTargets, FolderSpellingsAndFoldersAreRefusedByEveryFileCommand) {
  // Changes everywhere: staged and unstaged edits, an untracked file inside a folder.
  write_file(repo + "/a.txt", "a1\nA2\na3\n");
  write_file(repo + "/sub/b.txt", "b1\nB2\n");
  git_out(repo, {"add", "sub/b.txt"});
  write_file(repo + "/sub/b.txt", "b1\nB2\nb3\n");
  write_file(repo + "/sub/c.txt", "C\n");
  write_file(repo + "/sub/new.txt", "untracked\n");
  // A valid patch for a.txt, so that the hunk commands have no reason to refuse other than the
  // paths they are given.
  std::string patch = split_hunks(git_out(repo, {"diff", "--", "a.txt"})).front().patch();
  std::string before = whole_state(repo);

  const char* commands[] = {"stage_file",       "unstage_file",    "discard_file",
                            "delete_untracked", "apply_file_hunk", "discard_file_hunk"};
  struct Case {
    const char* path;
    Json old;
    const char* named;
  };
  // The first nine rows have a bad filePath, the last three a good filePath with a bad oldPath.
  // The third column is the path the message must quote, which for those last rows is the former
  // one. With six commands this makes 72 calls, each of which has to leave the repository as it
  // was.
  const Case cases[] = {
      {".", nullptr, "."},
      {"./", nullptr, "./"},
      {"./a.txt", nullptr, "./a.txt"},
      {"sub", nullptr, "sub"},
      {"sub/", nullptr, "sub/"},
      {"sub//b.txt", nullptr, "sub//b.txt"},
      {"sub/./b.txt", nullptr, "sub/./b.txt"},
      {"a.txt/", nullptr, "a.txt/"},
      {"ghost.txt", nullptr, "ghost.txt"},
      {"a.txt", ".", "."},
      {"a.txt", "sub", "sub"},
      {"a.txt", "./sub/c.txt", "./sub/c.txt"},
  };
  for (const char* command : commands) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command) + " " + c.path + " old " + c.old.dump());
      EXPECT_EQ(run(command, c.path, c.old, patch), kNotAFile + std::string(c.named) + "».");
      EXPECT_EQ(whole_state(repo), before);
      // Deleting "sub" as untracked would take this file with it, so its content is read after
      // every call.
      EXPECT_EQ(read_file(repo + "/sub/new.txt"), "untracked\n");
    }
  }
}

TEST_F(FileTargets, FilesOfEveryKindAreStillAccepted) {
  struct Case {
    const char* name;
    // The repository path comes in as a parameter because the lambdas in the table capture
    // nothing.
    std::function<void(const std::string&)> change;
    std::string path;
  };
  const Case cases[] = {
      {"edited", [](const std::string& r) { write_file(r + "/a.txt", "x\n"); }, "a.txt"},
      {"deleted", [](const std::string& r) { fs::remove(r + "/sub/c.txt"); }, "sub/c.txt"},
      {"spaces, quotes, accents", [](const std::string& r) { write_file(r + "/dir x/\"ñó\" \\ t.txt", "n\n"); },
       "dir x/\"ñó\" \\ t.txt"},
      {"link", [](const std::string& r) { fs::create_symlink("a.txt", r + "/link"); }, "link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(repo);
    EXPECT_EQ(call("stage_file", args(c.path)), "ok:null");
    // With -z Git ends each name with a NUL and does not quote it, so names with quotes,
    // backslashes or accents compare directly. The NUL is built by count, since the literal "\0"
    // would convert to an empty string.
    EXPECT_EQ(git_out(repo, {"diff", "--cached", "--name-only", "-z"}), c.path + std::string(1, '\0'));
    EXPECT_EQ(call("unstage_file", args(c.path)), "ok:null");
    EXPECT_EQ(staged(repo), "");
    git_out(repo, {"reset", "-q", "--hard"});
    // The reset brings back tracked files only; the clean removes what the case created, such as
    // the link, so the next case sees a single change.
    git_out(repo, {"clean", "-fdq"});
  }
}

// A copy reported as a move (status.renames=copies, set for every test) names its source, which still exists
// with an edit of its own: no command may touch that edit.
TEST_F(FileTargets, ACopyNeverTouchesItsSourceFile) {
  struct Case {
    const char* command;
    std::function<void(const std::string&)> prepare;
  };
  const Case cases[] = {
      {"stage_file", [](const std::string&) {}},
      {"discard_file", [](const std::string&) {}},
      {"unstage_file",
       [](const std::string& r) {
         // Unstaging can only harm the source if the source has something staged. With this add, a
         // command that also reset sub/b.txt would turn its index entry from "b1\nsource edit\n"
         // back into "b1\nb2\n".
         git_out(r, {"add", "sub/b.txt"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    fs::copy_file(repo + "/sub/b.txt", repo + "/copy of b.txt");
    git_out(repo, {"add", "copy of b.txt"});
    // The copy gets an edit beyond its staged content, so staging and discarding both have
    // something to do.
    write_file(repo + "/copy of b.txt", "b1\nb2\ncopy edit\n");
    write_file(repo + "/sub/b.txt", "b1\nsource edit\n");
    c.prepare(repo);
    // Read after prepare, because in the unstage case that step changes the source's index entry.
    std::string source_in_index = index_of(repo, "sub/b.txt");
    EXPECT_EQ(run(c.command, "copy of b.txt", "sub/b.txt"), "ok:null");
    EXPECT_EQ(read_file(repo + "/sub/b.txt"), "b1\nsource edit\n");
    EXPECT_EQ(index_of(repo, "sub/b.txt"), source_in_index);
    git_out(repo, {"reset", "-q", "--hard"});
    git_out(repo, {"clean", "-fdq"});
  }
}

TEST_F(FileTargets, ARealMoveStillCarriesItsFormerPath) {
  // Moved in the work tree only: staging both sides records the move.
  fs::rename(repo + "/sub/b.txt", repo + "/moved b.txt");
  EXPECT_EQ(run("stage_file", "moved b.txt", "sub/b.txt"), "ok:null");
  // R100 is a rename with identical content. Git reports it only when the deletion of the old path
  // and the addition of the new one are both staged; with one of them missing the output would be
  // a lone A or D.
  EXPECT_EQ(git_out(repo, {"-c", "core.quotePath=false", "diff", "--cached", "--name-status", "-M"}),
            "R100\tsub/b.txt\tmoved b.txt\n");
  // Moved in the index: unstaging both sides brings the old path back to the index.
  EXPECT_EQ(run("unstage_file", "moved b.txt", "sub/b.txt"), "ok:null");
  EXPECT_EQ(staged(repo), "");
}

// Both spellings are tried because Git's status lists an untracked nested repository with a
// trailing slash, while a caller may pass the bare name.
TEST_F(FileTargets, AnUntrackedNestedRepositoryIsNeverReportedAsDeleted) {
  init_repo(repo + "/nested");
  write_file(repo + "/nested/keep.txt", "mine\n");
  for (const char* path : {"nested/", "nested"}) {
    SCOPED_TRACE(path);
    std::string answer = run("delete_untracked", path, nullptr);
    // Searching backwards from position 0 finds the text only at the very start, so this is a
    // prefix test; the rest of the message is left unchecked.
    EXPECT_EQ(answer.rfind("error:«" + std::string(path) + "» es un repositorio Git independiente", 0), 0u) << answer;
    EXPECT_EQ(read_file(repo + "/nested/keep.txt"), "mine\n");
    EXPECT_TRUE(fs::exists(repo + "/nested/.git"));
  }
}

// Two files that Git does not list as untracked, for different reasons: build.log is ignored and
// a.txt is tracked. Each must survive, and the answer must say that nothing was deleted rather
// than report success.
TEST_F(FileTargets, DeletingAFileGitDoesNotSeeAsUntrackedSaysSo) {
  write_file(repo + "/.gitignore", "*.log\n");
  write_file(repo + "/build.log", "ignored\n");
  EXPECT_EQ(run("delete_untracked", "build.log", nullptr),
            "error:No se eliminó «build.log»: Git no lo considera un archivo no rastreado.");
  EXPECT_EQ(read_file(repo + "/build.log"), "ignored\n");
  EXPECT_EQ(run("delete_untracked", "a.txt", nullptr),
            "error:No se eliminó «a.txt»: Git no lo considera un archivo no rastreado.");
  EXPECT_EQ(read_file(repo + "/a.txt"), "a1\na2\na3\n");
}

// With diff.noprefix a patch of src/main.c reads "main.c" to `git apply`: a root file of
// that name with the same edit would be changed instead. Patches for another file, without
// prefixes or with a second file are refused and nothing changes.
TEST_F(FileTargets, HunkPatchesMustNameTheSelectedFile) {
  // Both files have the same content and later the same edit, so a hunk meant for one would apply
  // cleanly to the other. Only the header can tell them apart.
  commit_files(repo, {{"main.c", "int a;\nint b;\n"}, {"src/main.c", "int a;\nint b;\n"}}, "mains");
  write_file(repo + "/main.c", "int a;\nint c;\n");
  write_file(repo + "/src/main.c", "int a;\nint c;\n");
  std::string no_prefix = git_out(repo, {"diff", "--no-prefix", "--", "src/main.c"});
  std::string root_file = git_out(repo, {"diff", "--", "main.c"});
  std::string own = git_out(repo, {"diff", "--", "src/main.c"});
  // Mnemonic prefixes write i/ and w/ for index and work tree instead of a/ and b/. The path after
  // them is right, but the patch is still refused.
  std::string mnemonic = git_out(repo, {"-c", "diff.mnemonicPrefix=true", "diff", "--", "src/main.c"});
  std::string before = whole_state(repo);
  struct Case {
    const char* name;
    std::string patch;
  };
  // In the row with two files the right one comes first, so a check that stopped at the first
  // header would let main.c through. The last row cuts everything before the first "@@", leaving a
  // hunk that names no file.
  const Case cases[] = {
      {"no prefixes", no_prefix},
      {"mnemonic prefixes", mnemonic},
      {"another file", root_file},
      {"two files", own + root_file},
      {"no file header", own.substr(own.find("@@"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* command : {"discard_file_hunk", "apply_file_hunk"}) {
      EXPECT_EQ(run(command, "src/main.c", nullptr, c.patch), "error:El patch no corresponde al archivo «src/main.c».");
      EXPECT_EQ(whole_state(repo), before);
    }
  }
  EXPECT_EQ(read_file(repo + "/main.c"), "int a;\nint c;\n");
  // The same edit with its proper header is accepted, which shows that the refusals above came
  // from the headers and not from the hunk. Only src/main.c goes back; the root file keeps its
  // edit.
  EXPECT_EQ(run("discard_file_hunk", "src/main.c", nullptr, own), "ok:null");
  EXPECT_EQ(read_file(repo + "/src/main.c"), "int a;\nint b;\n");
  EXPECT_EQ(read_file(repo + "/main.c"), "int a;\nint c;\n");
}

// Headers exactly as Git writes them, quoted or not, are read back to the right names.
TEST_F(FileTargets, PatchHeadersAreReadAsGitWritesThem) {
  // Git always quotes names with a double quote, a backslash or a tab, but the accented one only
  // while core.quotePath is true. Names with spaces are not quoted; Git ends their ---/+++ lines
  // with a tab instead. "a b/c d.txt" contains " b/", which looks like the gap between the two
  // names of a diff --git line.
  const std::string names[] = {"plain.txt",     "with space.txt",    "quote\"d.txt", "back\\slash.txt",
                               "tab\there.txt", "ñandú/canción.txt", "a b/c d.txt"};
  for (const std::string& name : names) commit_files(repo, {{name, "one\n"}}, "add " + name);
  for (const std::string& name : names) write_file(repo + "/" + name, "two\n");
  for (const char* quote_path : {"true", "false"}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name + " quotePath=" + quote_path);
      std::string patch = git_out(repo, {"-c", std::string("core.quotePath=") + quote_path, "diff", "--", name});
      EXPECT_TRUE(check_patch_paths(patch, name, std::nullopt)) << patch;
      // Seven names under two settings give 14 patches, and each must match its own name and none
      // of the other six.
      for (const std::string& other : names) {
        if (other != name) {
          EXPECT_FALSE(check_patch_paths(patch, other, std::nullopt)) << other;
        }
      }
    }
  }
  // A move: the former path may appear only when it is given.
  git_out(repo, {"mv", "with space.txt", "moved here.txt"});
  // Both paths are needed in the pathspec: limited to the new one, Git would show a plain
  // addition. The index content moved unchanged, so this patch has rename lines but no hunk and no
  // ---/+++ lines to read names from.
  std::string moved = git_out(repo, {"diff", "--cached", "-M", "--", "with space.txt", "moved here.txt"});
  ASSERT_NE(moved.find("rename from with space.txt"), std::string::npos) << moved;
  EXPECT_TRUE(check_patch_paths(moved, "moved here.txt", std::string("with space.txt")));
  EXPECT_FALSE(check_patch_paths(moved, "moved here.txt", std::nullopt));
  // New and deleted files.
  write_file(repo + "/new file.txt", "n\n");
  // Intent-to-add records the path without its content, so a plain diff shows the whole file as
  // new, with /dev/null as the old side.
  git_out(repo, {"add", "-N", "new file.txt"});
  EXPECT_TRUE(check_patch_paths(git_out(repo, {"diff", "--", "new file.txt"}), "new file.txt", std::nullopt));
  // The opposite case: the deletion puts /dev/null on the new side, so the name has to come from
  // the old one.
  fs::remove(repo + "/plain.txt");
  EXPECT_TRUE(check_patch_paths(git_out(repo, {"diff", "--", "plain.txt"}), "plain.txt", std::nullopt));
  // A copy header is never accepted.
  std::string copy =
      "diff --git a/plain.txt b/copy.txt\nsimilarity index 90%\ncopy from plain.txt\ncopy to copy.txt\n"
      "--- a/plain.txt\n+++ b/copy.txt\n@@ -1 +1 @@\n-one\n+two\n";
  // The refusal holds although the source is given as the former path, which is what makes a
  // rename acceptable above.
  EXPECT_FALSE(check_patch_paths(copy, "copy.txt", std::string("plain.txt")));
}

}  // namespace
}  // namespace tw::git
