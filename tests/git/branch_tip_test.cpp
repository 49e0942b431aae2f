// The branch-tip reader of the merge and rebase records, and the folder probe beside it.
#include "git/branch_tip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "git/folder_check.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace tw::gittest;

TEST(BranchTip, ReadsOnlyTheLocalBranchOfThatName) {
  TempDir dir;
  const std::string repo = dir / "repo";
  init_repo(repo);
  commit_files(repo, {{"a.txt", "a\n"}}, "first");
  const std::string first = trimmed(git_out(repo, {"rev-parse", "HEAD"}));
  commit_files(repo, {{"a.txt", "b\n"}}, "second");
  const std::string second = trimmed(git_out(repo, {"rev-parse", "HEAD"}));
  // A tag and a branch of one name, and a reference spelled like an option.
  git_out(repo, {"branch", "old", first});
  // The branch sits on the first commit and the tag on the second. Git resolves a bare `old` to
  // the tag before the branch, so a lookup outside refs/heads would give the wrong hash.
  git_out(repo, {"tag", "old", second});
  // `update-ref` writes the reference directly, because `git branch` refuses a name that starts
  // with a dash.
  git_out(repo, {"update-ref", "refs/heads/--output=x", first});

  struct Case {
    const char* branch;
    std::optional<std::string> tip;  // none: refused
  };
  const Case cases[] = {
      {"main", second}, {"old", first}, {"--output=x", first}, {"missing", std::nullopt}, {"main..old", std::nullopt},
  };
  for (const Case& c : cases) {
    auto tip = read_branch_tip(repo, c.branch, system_git());
    if (c.tip) {
      ASSERT_TRUE(tip) << c.branch << ": " << tip.error();
      EXPECT_EQ(tip.value(), *c.tip) << c.branch;
    } else {
      EXPECT_FALSE(tip) << c.branch;
    }
  }
  // A command that took `--output=x` as an option would have written its output to a file x here.
  EXPECT_FALSE(std::filesystem::exists(repo + "/x"));
}

TEST(FolderCheck, OnlyAnExistingFolderCounts) {
  TempDir dir;
  const std::string folder = dir / "folder";
  std::filesystem::create_directory(folder);
  std::ofstream(dir / "file.txt") << "x";
  ASSERT_EQ(::symlink(folder.c_str(), (dir / "link").c_str()), 0);
  EXPECT_TRUE(is_folder(folder));
  // A link counts as what it points to.
  EXPECT_TRUE(is_folder(dir / "link"));
  EXPECT_FALSE(is_folder(dir / "file.txt"));
  EXPECT_FALSE(is_folder(dir / "missing"));
  EXPECT_FALSE(is_folder(""));
  // A C string ends at the NUL, so a check that passed this path on unexamined would find the
  // existing folder and say yes.
  EXPECT_FALSE(is_folder(folder + std::string(1, '\0') + "x"));
}

}  // namespace
}  // namespace tw::git
