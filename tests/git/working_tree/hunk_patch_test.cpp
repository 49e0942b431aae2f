// Hunk and line staging with the patches the changes panel builds from real diffs.
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Cuts hunks out of real git diff output, turns them into patches and sends these to the
// apply_file_hunk and discard_file_hunk commands. A test commits a base, edits the file, takes the
// hunk from the unstaged or the staged diff and then compares the index and the work tree
// separately, since a command must change just its own side. Staging applies a patch forward,
// while unstaging and discarding undo it, and a partial patch has to be built for the matching
// direction.
std::string numbered(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

class Hunks : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
  }
  // The size check does not stop the test, because a fatal gtest assertion cannot be used in a
  // function that returns a value. With no hunk at all an empty Hunk is returned, so front() is
  // never called on an empty vector.
  Hunk only_hunk(const std::vector<std::string>& diff_args) {
    auto hunks = split_hunks(git_out(repo, diff_args));
    EXPECT_EQ(hunks.size(), 1u);
    return hunks.empty() ? Hunk{} : hunks.front();
  }
  // Compares the work tree with the index, so text that is already staged shows up as context and
  // not as an added line.
  Hunk unstaged_hunk(const std::string& path) { return only_hunk({"diff", "--", path}); }
  // Compares the index with the last commit, which is the side that unstaging works on.
  Hunk staged_hunk(const std::string& path) { return only_hunk({"diff", "--cached", "--", path}); }
  // With reverse false the patch is staged; with reverse true the same forward patch is taken back
  // out of the index.
  std::string apply(const std::string& path, const std::string& patch, bool reverse) {
    return call("apply_file_hunk",
                {{"repoPath", repo}, {"filePath", path}, {"oldPath", nullptr}, {"patch", patch}, {"reverse", reverse}});
  }
  // There is no reverse flag here: the patch is passed as the diff shows it, and the command
  // undoes it in the work tree.
  std::string discard(const std::string& path, const std::string& patch) {
    return call("discard_file_hunk", {{"repoPath", repo}, {"filePath", path}, {"oldPath", nullptr}, {"patch", patch}});
  }
};

TEST_F(Hunks, SelectingOneAddedLineStagesExactlyThatLine) {
  commit_files(repo, {{"f.txt", numbered(1, 10)}}, "base");
  write_file(repo + "/f.txt", numbered(1, 5) + "new A\nnew B\nnew C\n" + numbered(6, 10));
  Hunk hunk = unstaged_hunk("f.txt");
  // The index has none of the three new lines, so "new A" and "new C" must be left out of the
  // patch altogether; as context they would not match.
  EXPECT_EQ(apply("f.txt", partial_patch(hunk, {line_index(hunk, '+', "new B")}, false), false), "ok:null");
  EXPECT_EQ(index_of(repo, "f.txt"), numbered(1, 5) + "new B\n" + numbered(6, 10));
  EXPECT_EQ(read_file(repo + "/f.txt"), numbered(1, 5) + "new A\nnew B\nnew C\n" + numbered(6, 10));
}

TEST_F(Hunks, ReplacingALineStagedLineByLine) {
  commit_files(repo, {{"f.txt", "one\nA\nthree\n"}}, "base");
  write_file(repo + "/f.txt", "one\nB\nthree\n");
  Hunk hunk = unstaged_hunk("f.txt");
  // Only the new line: the old one stays as context, so the index holds both.
  EXPECT_EQ(apply("f.txt", partial_patch(hunk, {line_index(hunk, '+', "B")}, false), false), "ok:null");
  EXPECT_EQ(index_of(repo, "f.txt"), "one\nA\nB\nthree\n");
  // Puts the index back to the commit, so the hunk read before the first staging fits again.
  git_out(repo, {"reset", "-q"});
  // Only the old line: it goes and nothing is added.
  EXPECT_EQ(apply("f.txt", partial_patch(hunk, {line_index(hunk, '-', "A")}, false), false), "ok:null");
  EXPECT_EQ(index_of(repo, "f.txt"), "one\nthree\n");
}

TEST_F(Hunks, UnstagingOneOfTwoAddedLinesKeepsTheOther) {
  commit_files(repo, {{"f.txt", "top\nbottom\n"}}, "base");
  write_file(repo + "/f.txt", "top\nfirst\nsecond\nbottom\n");
  git_out(repo, {"add", "f.txt"});
  Hunk hunk = staged_hunk("f.txt");
  // The patch will be undone on an index that holds both lines. The line not chosen, "second",
  // must therefore stay in the patch as context, which the next check looks for by its leading
  // space.
  std::string patch = partial_patch(hunk, {line_index(hunk, '+', "first")}, true);
  EXPECT_NE(patch.find("\n second\n"), std::string::npos) << patch;
  EXPECT_EQ(apply("f.txt", patch, true), "ok:null");
  EXPECT_EQ(index_of(repo, "f.txt"), "top\nsecond\nbottom\n");
  EXPECT_EQ(read_file(repo + "/f.txt"), "top\nfirst\nsecond\nbottom\n");
}

TEST_F(Hunks, WholeHunksStageUnstageAndDiscardOnTheirOwnSide) {
  commit_files(repo, {{"f.txt", numbered(1, 30)}}, "base");
  std::string changed = numbered(1, 30);
  changed.replace(changed.find("line 3\n"), 7, "LINE 3\n");
  changed.replace(changed.find("line 27\n"), 8, "LINE 27\n");
  write_file(repo + "/f.txt", changed);
  auto hunks = split_hunks(git_out(repo, {"diff", "--", "f.txt"}));
  ASSERT_EQ(hunks.size(), 2u);
  EXPECT_EQ(apply("f.txt", hunks[1].patch(), false), "ok:null");
  std::string second_only = numbered(1, 30);
  second_only.replace(second_only.find("line 27\n"), 8, "LINE 27\n");
  EXPECT_EQ(index_of(repo, "f.txt"), second_only);

  // Discarding the first hunk changes the work tree only.
  EXPECT_EQ(discard("f.txt", hunks[0].patch()), "ok:null");
  EXPECT_EQ(read_file(repo + "/f.txt"), second_only);
  EXPECT_EQ(index_of(repo, "f.txt"), second_only);

  EXPECT_EQ(apply("f.txt", staged_hunk("f.txt").patch(), true), "ok:null");
  EXPECT_EQ(staged(repo), "");
  EXPECT_EQ(read_file(repo + "/f.txt"), second_only);
}

TEST_F(Hunks, DiscardingSelectedLinesKeepsTheRestOfTheHunk) {
  commit_files(repo, {{"f.txt", "a\nb\nc\n"}}, "base");
  write_file(repo + "/f.txt", "a\nkeep\nb\ndrop\nc\n");
  git_out(repo, {"add", "f.txt"});
  write_file(repo + "/f.txt", "a\nkeep\nb\ndrop\nc\nlater\n");
  // "keep" and "drop" are already staged, so "later" is the sole added line of this hunk.
  Hunk hunk = unstaged_hunk("f.txt");
  EXPECT_EQ(discard("f.txt", partial_patch(hunk, {line_index(hunk, '+', "later")}, true)), "ok:null");
  EXPECT_EQ(read_file(repo + "/f.txt"), "a\nkeep\nb\ndrop\nc\n");
  EXPECT_EQ(index_of(repo, "f.txt"), "a\nkeep\nb\ndrop\nc\n");
}

TEST_F(Hunks, LinesOfACrlfFileStageWithTheirCarriageReturns) {
  commit_files(repo, {{"w.txt", "uno\r\ndos\r\ntres\r\n"}}, "base");
  write_file(repo + "/w.txt", "uno\r\ndos\r\nnueva 1\r\nnueva 2\r\ntres\r\n");
  Hunk hunk = unstaged_hunk("w.txt");
  // A diff line ends at the line feed, so the carriage return is part of its text and has to be in
  // the search string.
  EXPECT_EQ(apply("w.txt", partial_patch(hunk, {line_index(hunk, '+', "nueva 2\r")}, false), false), "ok:null");
  EXPECT_EQ(index_of(repo, "w.txt"), "uno\r\ndos\r\nnueva 2\r\ntres\r\n");
}

TEST_F(Hunks, ALastLineWithoutNewlineStagesWithItsMarker) {
  commit_files(repo, {{"n.txt", "a\nb"}}, "base");
  write_file(repo + "/n.txt", "a\nb\nc");
  Hunk hunk = unstaged_hunk("n.txt");
  // Give "b" its newline but leave "c" out.
  std::string patch = partial_patch(hunk, {line_index(hunk, '-', "b"), line_index(hunk, '+', "b")}, false);
  EXPECT_NE(patch.find("\\ No newline at end of file"), std::string::npos) << patch;
  EXPECT_EQ(apply("n.txt", patch, false), "ok:null");
  EXPECT_EQ(index_of(repo, "n.txt"), "a\nb\n");
  // The whole hunk, marker lines included, stages the rest.
  EXPECT_EQ(apply("n.txt", unstaged_hunk("n.txt").patch(), false), "ok:null");
  EXPECT_EQ(index_of(repo, "n.txt"), "a\nb\nc");
}

// The user's apply.whitespace setting never rewrites or refuses the chosen lines: staging
// records the bytes the file holds, discarding brings back the bytes of the index.
TEST_F(Hunks, WhitespaceSettingsNeverChangeTheLinesApplied) {
  const char* settings[] = {"fix", "strip", "error", "error-all", "warn"};
  const std::string base = "a\nold  \nc\n";
  // Holds what whitespace rules look for: blanks at the end of a line, lines of nothing but a tab
  // or a space, and an empty line at the end of the file.
  const std::string changed = "a\nnew \t\nc\n\t\n \n\n";
  for (const char* setting : settings) {
    SCOPED_TRACE(setting);
    // The apply section follows the include, and Git lets the last value win, so the setting under
    // test overrides one from the included file.
    write_file(home + "/hostile.gitconfig", "[include]\n\tpath = " + gittest::hostile_git_settings_path() +
                                                "\n[apply]\n\twhitespace = " + setting + "\n");
    commit_files(repo, {{"w.txt", base}}, std::string("base ") + setting);
    write_file(repo + "/w.txt", changed);
    Hunk hunk = unstaged_hunk("w.txt");
    // "old" is not chosen and stays as context with its two trailing spaces, so the index holds
    // both lines afterwards.
    EXPECT_EQ(apply("w.txt", partial_patch(hunk, {line_index(hunk, '+', "new \t")}, false), false), "ok:null");
    EXPECT_EQ(index_of(repo, "w.txt"), "a\nold  \nnew \t\nc\n");
    EXPECT_EQ(apply("w.txt", unstaged_hunk("w.txt").patch(), false), "ok:null");
    EXPECT_EQ(index_of(repo, "w.txt"), changed);
    EXPECT_EQ(apply("w.txt", staged_hunk("w.txt").patch(), true), "ok:null");
    EXPECT_EQ(index_of(repo, "w.txt"), base);
    // An empty selection stands for the whole hunk: the work tree goes all the way back to the
    // base.
    EXPECT_EQ(discard("w.txt", partial_patch(unstaged_hunk("w.txt"), {}, true)), "ok:null");
    EXPECT_EQ(read_file(repo + "/w.txt"), base);
    // The round ends with nothing changed, so the next setting starts from the same state.
    EXPECT_EQ(porcelain(repo), "");
  }
}

TEST_F(Hunks, APatchThatNoLongerAppliesChangesNothingAndAnswersGit) {
  commit_files(repo, {{"f.txt", "one\ntwo\nthree\n"}}, "base");
  write_file(repo + "/f.txt", "one\nTWO\nthree\n");
  std::string patch = unstaged_hunk("f.txt").patch();
  write_file(repo + "/f.txt", "one\nzwei\nthree\n");
  // Index and work tree now both say "zwei". Staging looks for "two" and discarding looks for
  // "TWO", so neither side can take the patch.
  git_out(repo, {"add", "f.txt"});
  std::string index_before = git_out(repo, {"ls-files", "-s"});
  // The first "error:" is the prefix the test helper adds; the rest is Git's own message, passed
  // on unchanged.
  EXPECT_EQ(apply("f.txt", patch, false), "error:error: patch failed: f.txt:1\nerror: f.txt: patch does not apply");
  EXPECT_EQ(discard("f.txt", patch), "error:error: patch failed: f.txt:1\nerror: f.txt: patch does not apply");
  EXPECT_EQ(git_out(repo, {"ls-files", "-s"}), index_before);
  EXPECT_EQ(read_file(repo + "/f.txt"), "one\nzwei\nthree\n");
}

TEST_F(Hunks, MalformedPatchesAreRefusedBeforeGitRuns) {
  commit_files(repo, {{"f.txt", "one\n"}}, "base");
  struct Case {
    // A std::string and not a C string, because one patch contains a NUL byte and would be cut off
    // there.
    std::string patch;
    const char* answer;
  };
  const Case cases[] = {
      {" \n\t\r\n", "error:El patch del hunk no puede estar vacío."},
      {"", "error:El patch del hunk no puede estar vacío."},
      {std::string("@@ -1 +1 @@\n-one\n+o\0e\n", 23), "error:El patch del hunk contiene un byte NUL no válido."},
      {"--- a/f.txt\n+++ b/f.txt\n-one\n+two\n", "error:El patch debe contener al menos un hunk @@ válido."},
      {"@\n", "error:El patch debe contener al menos un hunk @@ válido."},
  };
  for (const Case& c : cases) {
    // Both commands must give the same answer, so a malformed patch is refused whichever way it
    // would have been used.
    EXPECT_EQ(apply("f.txt", c.patch, false), c.answer);
    EXPECT_EQ(discard("f.txt", c.patch), c.answer);
  }
  // The patch has a valid hunk header here, so the path that leaves the repository is the reason
  // for the refusal.
  EXPECT_EQ(call("apply_file_hunk", {{"repoPath", repo},
                                     {"filePath", "../f.txt"},
                                     {"oldPath", nullptr},
                                     {"patch", "@@ -1 +1 @@\n"},
                                     {"reverse", false}}),
            "error:La ruta del archivo debe ser relativa al repositorio.");
}

}  // namespace
}  // namespace tw::git
