/*
 * Checks which contents are given as text, read from a git object by read_blob_text or from the
 * working folder by read_worktree_text. The fixture commits files at the edges: exactly at the
 * size limit and one byte over, with a NUL, with invalid UTF-8, and empty. Both tests walk a table
 * in which nullopt means no text, which is not the same as an empty text.
 */
#include "git/text_contents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

class TextContents : public ::testing::Test {
 protected:
  void SetUp() override {
    init_repo(repo);
    // The length 5 is given for nul.bin because a string built from the literal alone would end at
    // the NUL, as "ab".
    commit_files(repo,
                 {{"exact.txt", std::string(TEXT_CONTENTS_LIMIT, 'a')},
                  {"over.txt", std::string(TEXT_CONTENTS_LIMIT + 1, 'a')},
                  {"nul.bin", std::string("ab\0cd", 5)},
                  {"latin1.txt", "caf\xE9\n"},
                  {"empty.txt", ""},
                  {"canción.txt", "la\n"}},
                 "files");
  }
  TempDir dir;
  // Must stay below dir, which its initializer uses.
  std::string repo = dir / "repo";
};

TEST_F(TextContents, BlobTextUnderTheLimit) {
  struct Case {
    std::string blob;
    std::optional<std::string> text;
  };
  // The limit itself is still allowed. The invalid byte E9 is replaced by U+FFFD, the bytes EF BF
  // BD, and ":0:" reads the staged version.
  const Case cases[] = {
      {"HEAD:exact.txt", std::string(TEXT_CONTENTS_LIMIT, 'a')},
      {"HEAD:over.txt", std::nullopt},
      {"HEAD:nul.bin", std::nullopt},
      {"HEAD:latin1.txt", "caf\xEF\xBF\xBD\n"},
      {"HEAD:empty.txt", ""},
      {"HEAD:canción.txt", "la\n"},
      {":0:canción.txt", "la\n"},
      {"HEAD:missing.txt", std::nullopt},
      {"0000000:exact.txt", std::nullopt},
      {"HEAD:", std::nullopt},  // a tree, not a blob
  };
  for (const auto& c : cases) {
    auto text = read_blob_text(repo, c.blob, system_git());
    EXPECT_EQ(text.has_value(), c.text.has_value()) << c.blob;
    if (text && c.text) {
      EXPECT_EQ(*text, *c.text) << c.blob;
    }
  }
}

TEST_F(TextContents, WorktreeTextOnlyForRegularUtf8FilesInsideTheRoot) {
  write_file(dir / "outside.txt", "secret\n");
  ASSERT_EQ(::symlink((dir / "outside.txt").c_str(), (repo + "/link-out.txt").c_str()), 0);
  ASSERT_EQ(::symlink((dir.path()).c_str(), (repo + "/linked-dir").c_str()), 0);
  ASSERT_EQ(::symlink("exact.txt", (repo + "/link-in.txt").c_str()), 0);
  // Opening a FIFO for reading normally waits for a writer, so this case would hang if the file
  // were simply opened.
  ASSERT_EQ(::mkfifo((repo + "/fifo.txt").c_str(), 0644), 0);
  std::filesystem::create_directories(repo + "/folder");
  struct Case {
    std::string path;
    std::optional<std::string> text;
  };
  // Unlike a blob, a working file with invalid UTF-8 gives no text. A link is followed when it
  // ends inside the root; one that leads outside, directly or through a linked folder, gives none.
  const Case cases[] = {
      {"exact.txt", std::string(TEXT_CONTENTS_LIMIT, 'a')},
      {"over.txt", std::nullopt},
      {"nul.bin", std::nullopt},
      {"latin1.txt", std::nullopt},
      {"empty.txt", ""},
      {"canción.txt", "la\n"},
      {"missing.txt", std::nullopt},
      {"folder", std::nullopt},
      {"fifo.txt", std::nullopt},
      {"link-out.txt", std::nullopt},
      {"linked-dir/outside.txt", std::nullopt},
      {"link-in.txt", std::string(TEXT_CONTENTS_LIMIT, 'a')},
  };
  for (const auto& c : cases) {
    auto text = read_worktree_text(repo, c.path);
    EXPECT_EQ(text.has_value(), c.text.has_value()) << c.path;
    if (text && c.text) {
      EXPECT_EQ(*text, *c.text) << c.path;
    }
  }
  EXPECT_FALSE(read_worktree_text(dir / "no-root", "exact.txt"));
}

}  // namespace
}  // namespace tw::git
