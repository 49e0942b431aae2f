/*
 * Runs read_file_diff against real repositories in temporary folders and checks the staged and
 * unstaged patches together with the before and after texts of each comparison. The fixture
 * commits a small base set; a test then changes the index with git or the working tree with plain
 * file calls, and reads one path back. The order of those changes matters, since staged compares
 * HEAD with the index and unstaged compares the index with the working tree. The last two tests
 * build repositories of their own, because they need one without commits and one with odd file
 * names.
 */
#include "git/file_diff.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

class FileDiffRepo : public ::testing::Test {
 protected:
  void SetUp() override {
    init_repo(repo);
    // The length passed for bin.dat is needed: its literal starts with a NUL, so without it the
    // string would be empty.
    commit_files(repo,
                 {{"tracked.txt", "one\n"},
                  {"old name.txt", "rename me please\n"},
                  {"gone.txt", "g\n"},
                  {"canción.txt", "la\n"},
                  {"bin.dat", std::string("\0\1\2", 3)}},
                 "base");
  }
  // Fails the test on an error but hands back an empty FileDiff, so the later checks still run.
  // Tests that expect an error call read_file_diff directly.
  FileDiff read(const std::string& path, std::optional<std::string> old_path = {}) {
    auto diff = read_file_diff(repo, path, old_path, system_git());
    EXPECT_TRUE(diff) << diff.error();
    return diff ? diff.value() : FileDiff{};
  }
  // Must stay above repo, whose initializer uses it; members are initialized in the order they are
  // declared.
  TempDir dir;
  std::string repo = dir / "repo";
};

TEST_F(FileDiffRepo, UntrackedFileHasOnlyTheWorkingTreeText) {
  write_file(repo + "/new.txt", "fresh\n");
  // The whole JSON is compared, so the key order counts too, as does an absent text being null
  // while an empty patch is "".
  EXPECT_EQ(to_json(read("new.txt")).dump(), R"({"path":"new.txt","oldPath":null,"staged":"","unstaged":"",)"
                                             R"("stagedContents":{"before":null,"after":null},)"
                                             R"("unstagedContents":{"before":null,"after":"fresh\n"}})");
}

TEST_F(FileDiffRepo, StagedAndUnstagedChangesOfANonAsciiPath) {
  // Leaves three different texts, "la" in HEAD, "la la" in the index and "la la la" on disk, so a
  // side read from the wrong place shows up.
  write_file(repo + "/canción.txt", "la la\n");
  git_out(repo, {"add", "canción.txt"});
  write_file(repo + "/canción.txt", "la la la\n");
  FileDiff diff = read("canción.txt");
  // By default Git quotes such a name and writes the ó as octal escapes; the patch has to carry
  // the plain UTF-8 name.
  EXPECT_NE(diff.staged.find("--- a/canción.txt\n+++ b/canción.txt\n"), std::string::npos) << diff.staged;
  EXPECT_NE(diff.staged.find("-la\n+la la\n"), std::string::npos);
  EXPECT_NE(diff.unstaged.find("-la la\n+la la la\n"), std::string::npos);
  EXPECT_EQ(diff.staged_contents.before, "la\n");
  EXPECT_EQ(diff.staged_contents.after, "la la\n");
  EXPECT_EQ(diff.unstaged_contents.before, "la la\n");
  EXPECT_EQ(diff.unstaged_contents.after, "la la la\n");
}

TEST_F(FileDiffRepo, DeletedInTheWorkingTreeOnly) {
  // The index still holds the file, so nothing is staged and the unstaged before text comes from
  // there.
  std::filesystem::remove(repo + "/gone.txt");
  FileDiff diff = read("gone.txt");
  EXPECT_EQ(diff.staged, "");
  EXPECT_NE(diff.unstaged.find("deleted file mode"), std::string::npos);
  EXPECT_EQ(diff.unstaged_contents.before, "g\n");
  EXPECT_FALSE(diff.unstaged_contents.after);
}

TEST_F(FileDiffRepo, StagedRenameReadsHeadUnderTheOldPath) {
  git_out(repo, {"mv", "old name.txt", "new name.txt"});
  // HEAD has no "new name.txt", so the before text can be found only through the old path.
  FileDiff diff = read("new name.txt", "old name.txt");
  EXPECT_NE(diff.staged.find("rename from old name.txt\nrename to new name.txt\n"), std::string::npos) << diff.staged;
  EXPECT_EQ(diff.staged_contents.before, "rename me please\n");
  EXPECT_EQ(diff.staged_contents.after, "rename me please\n");
  EXPECT_EQ(to_json(diff)["oldPath"], "old name.txt");
  // An old path equal to the path itself must behave like an ordinary unrenamed file.
  FileDiff same = read("tracked.txt", "tracked.txt");
  EXPECT_EQ(same.staged_contents.before, "one\n");
}

TEST_F(FileDiffRepo, MissingIndexEntryFallsBackToTheOldPath) {
  // Renamed on disk without telling Git: the index knows just the old name, so that entry supplies
  // the unstaged before text while the staged after text stays absent.
  std::filesystem::rename(repo + "/old name.txt", repo + "/moved.txt");
  FileDiff diff = read("moved.txt", "old name.txt");
  EXPECT_FALSE(diff.staged_contents.after);
  EXPECT_EQ(diff.unstaged_contents.before, "rename me please\n");
  EXPECT_EQ(diff.unstaged_contents.after, "rename me please\n");
}

TEST_F(FileDiffRepo, BinaryAndOversizedAndInvalidTexts) {
  write_file(repo + "/bin.dat", std::string("\0\1\3", 3));
  FileDiff binary = read("bin.dat");
  EXPECT_NE(binary.unstaged.find("Binary files "), std::string::npos);
  EXPECT_FALSE(binary.unstaged_contents.before);
  EXPECT_FALSE(binary.unstaged_contents.after);

  // One byte over the limit drops the text but keeps the patch; a file of exactly the limit,
  // below, keeps its text.
  write_file(repo + "/tracked.txt", std::string(TEXT_CONTENTS_LIMIT + 1, 'x'));
  FileDiff big = read("tracked.txt");
  EXPECT_FALSE(big.unstaged_contents.after);
  EXPECT_FALSE(big.unstaged.empty());
  write_file(repo + "/tracked.txt", std::string(TEXT_CONTENTS_LIMIT, 'x'));
  EXPECT_EQ(read("tracked.txt").unstaged_contents.after->size(), TEXT_CONTENTS_LIMIT);

  // The byte F1 is not valid UTF-8 here. The index side shows it as U+FFFD (EF BF BD), while the
  // working tree side gives no text at all.
  write_file(repo + "/latin.txt", "ni\xF1o\n");
  git_out(repo, {"add", "latin.txt"});
  FileDiff latin = read("latin.txt");
  EXPECT_EQ(latin.unstaged_contents.before, "ni\xEF\xBF\xBDo\n");
  EXPECT_FALSE(latin.unstaged_contents.after);
}

TEST_F(FileDiffRepo, LinkedFolderLeadingOutsideHasNoWorkingTreeText) {
  write_file(dir / "outside/secret.txt", "secret\n");
  // Asserted because without the link the file would not exist and the check below would pass for
  // the wrong reason.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (repo + "/linked").c_str()), 0);
  EXPECT_FALSE(read("linked/secret.txt").unstaged_contents.after);
}

TEST(FileDiff, RepositoryWithoutCommitsAndBadInput) {
  TempDir dir;
  init_repo(dir.path());
  write_file(dir / "a.txt", "a\n");
  git_out(dir.path(), {"add", "a.txt"});
  auto diff = read_file_diff(dir.path(), "a.txt", std::nullopt, system_git());
  ASSERT_TRUE(diff) << diff.error();
  EXPECT_FALSE(diff.value().staged_contents.before);
  EXPECT_EQ(diff.value().staged_contents.after, "a\n");
  EXPECT_NE(diff.value().staged.find("new file mode"), std::string::npos);

  EXPECT_EQ(read_file_diff(dir.path(), "../a.txt", std::nullopt, system_git()).error(),
            "La ruta del archivo debe ser relativa al repositorio.");
  // The old path is held to the same rule as the path, and a drive prefix is refused even without
  // a slash.
  EXPECT_EQ(read_file_diff(dir.path(), "a.txt", std::string("C:x"), system_git()).error(),
            "La ruta del archivo debe ser relativa al repositorio.");
}

TEST(FileDiff, PathsLookingLikeOptionsOrStagesStayPaths) {
  TempDir dir;
  init_repo(dir.path());
  // In Git's syntax ":0:x" means stage 0 of the file x. Committing x with another text makes such
  // a misreading show up as "plain" instead of "stage-like".
  commit_files(dir.path(), {{"-p", "dash\n"}, {"0:x", "stage-like\n"}, {"x", "plain\n"}}, "odd");
  write_file(dir / "0:x", "stage-like 2\n");
  auto dash = read_file_diff(dir.path(), "-p", std::nullopt, system_git());
  ASSERT_TRUE(dash) << dash.error();
  EXPECT_EQ(dash.value().staged_contents.after, "dash\n");
  auto stage = read_file_diff(dir.path(), "0:x", std::nullopt, system_git());
  ASSERT_TRUE(stage) << stage.error();
  EXPECT_EQ(stage.value().staged_contents.after, "stage-like\n");
  EXPECT_NE(stage.value().unstaged.find("+stage-like 2"), std::string::npos);
}

}  // namespace
}  // namespace tw::git
