/*
 * Checks how a program is looked up along a PATH-style string, and how Git itself is found through
 * the real PATH. The cases put small scripts in a temporary folder and compare the path that comes
 * back. The working folder and PATH belong to the whole process, so a case that changes one
 * restores it before its last check.
 */
#include "platform/git_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../git/git_test_support.h"

namespace tw::platform {
namespace {

using gittest::TempDir;
using gittest::write_file;

void make_program(const std::string& path, mode_t mode = 0755) {
  write_file(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), mode);
}

TEST(FindExecutableIn, TakesTheFirstExecutableRegularFileInAbsoluteFolders) {
  TempDir dir;
  make_program(dir / "plain/git", 0644);                    // not executable
  std::filesystem::create_directories(dir / "folder/git");  // a folder of that name
  make_program(dir / "first/git");
  make_program(dir / "second/git");
  // The entries ahead of "first" must all be passed over; its trailing slash must not double in
  // the result.
  std::string path =
      "relative/bin::" + (dir / "plain") + ":" + (dir / "folder") + ":" + (dir / "first") + "/:" + (dir / "second");
  EXPECT_EQ(find_executable_in(path, "git"), (dir / "first") + "/git");
  EXPECT_EQ(find_executable_in(dir / "second", "git"), (dir / "second/git"));
  EXPECT_FALSE(find_executable_in(dir / "plain", "git"));
  EXPECT_FALSE(find_executable_in("", "git"));
}

TEST(FindExecutableIn, NeverSearchesRelativeEntries) {
  TempDir dir;
  make_program(dir / "bin/git");
  // Relative and empty entries would resolve against the current folder.
  std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // From here "bin" would reach the executable just made, so a hit means a relative entry was
  // searched.
  auto found = find_executable_in("bin::.", "git");
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(found);
}

TEST(FindGitExecutable, FindsGitOnPathAndFallsBackToTheUsualPlaces) {
  std::string found = find_git_executable();
  ASSERT_EQ(found.front(), '/');
  EXPECT_EQ(std::filesystem::path(found).filename(), "git");

  // Nothing cached: a changed PATH is seen by the next lookup.
  TempDir dir;
  make_program(dir / "git");
  const char* saved = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer getenv returned.
  std::string original = saved ? saved : "";
  ::setenv("PATH", dir.path().c_str(), 1);
  EXPECT_EQ(find_git_executable(), dir / "git");
  ::setenv("PATH", (dir / "empty").c_str(), 1);
  // The "empty" folder is never created, so PATH offers no Git.
  std::string fallback = find_git_executable();
  ::setenv("PATH", original.c_str(), 1);
  EXPECT_TRUE(fallback == "/usr/bin/git" || fallback == "/usr/local/bin/git" || fallback == "git") << fallback;
}

}  // namespace
}  // namespace tw::platform
