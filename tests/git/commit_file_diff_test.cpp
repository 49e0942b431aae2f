#include "git/commit_file_diff.h"

#include <gtest/gtest.h>

#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

class CommitFileDiffRepo : public ::testing::Test {
 protected:
  void SetUp() override {
    init_repo(repo);
    root = commit_files(
        repo, {{"keep.txt", "keep\n"}, {"old name.txt", "moving content\nline 2\nline 3\n"}, {"del.txt", "bye\n"}},
        "root");
    git_out(repo, {"mv", "old name.txt", "new name.txt"});
    std::filesystem::remove(repo + "/del.txt");
    write_file(repo + "/canción.txt", "nueva\n");
    git_out(repo, {"add", "-A"});
    git_out(repo, {"commit", "-q", "-m", "second"});
    second = head(repo);
  }
  Result<CommitFileDiff> read(std::string commit, std::string path, std::optional<std::string> parent = {},
                              std::optional<std::string> old_path = {}) {
    return read_commit_file_diff(
        repo, {repo, std::move(commit), std::move(path), std::move(parent), std::move(old_path)}, system_git());
  }
  TempDir dir;
  std::string repo = dir / "repo";
  std::string root, second;
};

TEST_F(CommitFileDiffRepo, AddedFileWithParentHasOnlyAnAfterSide) {
  auto diff = read(second, "canción.txt", root);
  ASSERT_TRUE(diff) << diff.error();
  EXPECT_FALSE(diff.value().contents.before);
  EXPECT_EQ(diff.value().contents.after, "nueva\n");
  EXPECT_NE(diff.value().diff.find("+++ b/canción.txt\n"), std::string::npos) << diff.value().diff;
  EXPECT_EQ(to_json(diff.value()).dump(), R"({"path":"canción.txt","commitHash":")" + second + R"(","parentHash":")" +
                                              root + R"(","diff":)" + Json(diff.value().diff).dump() +
                                              R"(,"contents":{"before":null,"after":"nueva\n"}})");
}

TEST_F(CommitFileDiffRepo, DeletedFileHasOnlyABeforeSide) {
  auto diff = read(second, "del.txt", root);
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff.value().contents.before, "bye\n");
  EXPECT_FALSE(diff.value().contents.after);
  EXPECT_NE(diff.value().diff.find("-bye"), std::string::npos);
}

TEST_F(CommitFileDiffRepo, RenameReadsTheBeforeSideAtTheOldPath) {
  auto diff = read(second, "new name.txt", root, "old name.txt");
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff.value().contents.before, "moving content\nline 2\nline 3\n");
  EXPECT_EQ(diff.value().contents.after, "moving content\nline 2\nline 3\n");
  EXPECT_NE(diff.value().diff.find("diff --git a/old name.txt b/new name.txt\n"), std::string::npos);
  auto shown = read(second, "new name.txt", std::nullopt, "old name.txt");
  ASSERT_TRUE(shown);
  EXPECT_NE(shown.value().diff.find("rename from old name.txt"), std::string::npos) << shown.value().diff;
}

TEST_F(CommitFileDiffRepo, RootCommitWithoutParentShowsTheFileAsNew) {
  auto diff = read(root, "keep.txt");
  ASSERT_TRUE(diff);
  EXPECT_FALSE(diff.value().contents.before);
  EXPECT_EQ(diff.value().contents.after, "keep\n");
  EXPECT_NE(diff.value().diff.find("new file mode"), std::string::npos);
  EXPECT_EQ(to_json(diff.value())["parentHash"], nullptr);
}

TEST_F(CommitFileDiffRepo, UntouchedFileHasAnEmptyDiffAndEqualSides) {
  auto diff = read(second, "keep.txt", root);
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff.value().diff, "");
  EXPECT_EQ(diff.value().contents.before, "keep\n");
  EXPECT_EQ(diff.value().contents.after, "keep\n");
}

TEST_F(CommitFileDiffRepo, InputIsCheckedInOrderBeforeGitRuns) {
  struct Case {
    std::string commit, path;
    std::optional<std::string> parent, old_path;
    std::string error;
  };
  const Case cases[] = {
      {"xyz", "../x", "bad", std::nullopt, "La referencia del commit no es válida."},
      {second, "../x", "bad", std::nullopt, "La ruta del archivo debe ser relativa al repositorio."},
      {second, "a", std::nullopt, "/etc/passwd", "La ruta del archivo debe ser relativa al repositorio."},
      {second, "a", "--output=x", std::nullopt, "La referencia del commit no es válida."},
      {"0000000000000000000000000000000000000001", "a", std::nullopt, std::nullopt,
       "El commit «0000000000000000000000000000000000000001» no existe en este repositorio."},
  };
  for (const auto& c : cases) {
    auto diff = read(c.commit, c.path, c.parent, c.old_path);
    ASSERT_FALSE(diff) << c.commit << " " << c.path;
    EXPECT_EQ(diff.error(), c.error);
  }
}

}  // namespace
}  // namespace tw::git
