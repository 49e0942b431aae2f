// Entries set aside out of a work tree keep their bytes, modes and links, and go back as they
// were. Where the set-aside folder lies on another file system than the work tree (a temporary
// worktree in the data folder, the repository on another disk), an entry is copied whole
// instead, its original left where it is, and the copy dropped again when it goes back.
#include "git/operations/set_aside.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"

namespace tw::git::operations {
namespace {

namespace fs = std::filesystem;

void write(const std::string& path, const std::string& bytes, unsigned mode) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Every entry below `root` by its relative path: what it is, its permission bits and what it holds.
std::map<std::string, std::string> entries_below(const std::string& root) {
  std::map<std::string, std::string> out;
  std::error_code failed;
  for (auto it = fs::recursive_directory_iterator(root, failed); !failed && it != fs::recursive_directory_iterator();
       it.increment(failed)) {
    struct stat info {};
    ::lstat(it->path().c_str(), &info);
    std::string what = std::to_string(info.st_mode & 07777) + " ";
    if (S_ISLNK(info.st_mode)) {
      what = "link " + fs::read_symlink(it->path(), failed).string();
    } else if (S_ISDIR(info.st_mode)) {
      what += "folder";
    } else if (S_ISREG(info.st_mode)) {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      what += "file " + bytes.str();
    } else {
      what += "other";
    }
    out[it->path().lexically_relative(root).string()] = what;
  }
  return out;
}

// The entries below `root` that lie under one of `tops`.
std::map<std::string, std::string> under(const std::map<std::string, std::string>& entries,
                                         const std::vector<std::string>& tops) {
  std::map<std::string, std::string> out;
  for (const auto& [path, what] : entries)
    for (const std::string& top : tops)
      if (path == top || path.starts_with(top + "/")) out[path] = what;
  return out;
}

// A folder of the test's own in /dev/shm (another file system than the temporary folder on
// most machines), removed when the test ends; "" when there is none.
class OtherFileSystemFolder {
 public:
  OtherFileSystemFolder() {
    std::string pattern = "/dev/shm/tw-set-aside-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~OtherFileSystemFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
  OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

dev_t device_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

TEST(SetAside, EntriesKeepTheirBytesModesAndLinksAndGoBackAsTheyWere) {
  testsupport::TempFolder dir("tw-set-aside");
  OtherFileSystemFolder other;
  const bool other_device = !other.path().empty() && device_of(other.path()) != device_of(dir.path());
  if (!other_device) GTEST_SKIP() << "no folder on another file system than " << dir.path();
  struct Case {
    const char* what;
    std::string folder;  // the set-aside folder's parent
    SetAside::Mode mode;
    bool moved;   // the entries are set aside
    bool copied;  // and their originals stay
  };
  const Case cases[] = {
      {"the same file system", dir / "repo-git", SetAside::Mode::MoveOrCopyAcross, true, false},
      {"another file system, copied", other.path(), SetAside::Mode::MoveOrCopyAcross, true, true},
      {"another file system, not to be copied", other.path(), SetAside::Mode::Move, false, false},
      {"copies asked for, on the same file system", dir / "repo-git", SetAside::Mode::Copy, true, true},
  };
  const std::vector<std::string> moved = {"notes.txt", "run.sh", "link", "tools"};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work_tree = dir / ("work-" + std::to_string(++n));
    write(work_tree + "/notes.txt", "the user's notes\n", 0640);
    write(work_tree + "/run.sh", "#!/bin/sh\n", 0755);
    write(work_tree + "/tracked.txt", "Git's\n", 0644);
    fs::create_symlink("notes.txt", work_tree + "/link");
    write(work_tree + "/tools/a.txt", "a\n", 0600);
    write(work_tree + "/tools/deep/b.txt", "b\n", 0644);
    fs::create_symlink("../a.txt", work_tree + "/tools/deep/to-a");
    ASSERT_EQ(::chmod((work_tree + "/tools").c_str(), 0750), 0);
    const auto before = entries_below(work_tree);
    const std::string folder = c.folder + "/aside-" + std::to_string(n);
    fs::create_directories(folder);

    SetAside aside(work_tree, folder, c.mode);
    for (const std::string& path : moved) EXPECT_EQ(aside.move(path), c.moved) << path;
    if (!c.moved) {
      EXPECT_EQ(errno, EXDEV);
      EXPECT_TRUE(aside.moved().empty());
      EXPECT_EQ(entries_below(work_tree), before);
      EXPECT_TRUE(aside.put_back().empty());
      continue;
    }
    EXPECT_EQ(aside.moved(), moved);
    // Everything set aside is there as it was; Git's file stays; a copy leaves its original.
    EXPECT_EQ(entries_below(folder), under(before, moved));
    auto left = before;
    if (!c.copied)
      for (const auto& [path, what] : under(before, moved)) left.erase(path);
    EXPECT_EQ(entries_below(work_tree), left);

    EXPECT_TRUE(aside.put_back().empty());
    EXPECT_EQ(entries_below(work_tree), before);
    EXPECT_FALSE(fs::exists(folder));
  }
}

// A copy made before Git runs goes again only while its original still holds what was copied:
// once Git has changed or removed it, the copy is all that is left of the user's bytes.
TEST(SetAside, ACopyStaysWhereGitChangedItsOriginal) {
  testsupport::TempFolder dir("tw-set-aside-copy");
  const std::string work_tree = dir.path() + "/work";
  const std::string folder = dir.path() + "/aside";
  struct Case {
    const char* what;
    std::string path;
    void (*git)(const std::string& at);  // what Git does to the original
    bool kept;
  };
  const Case cases[] = {
      {"untouched", "same.txt", [](const std::string&) {}, false},
      {"rewritten, same length", "rewritten.txt", [](const std::string& at) { write(at, "GIT'S\n", 0644); }, true},
      {"mode changed", "mode.txt", [](const std::string& at) { ASSERT_EQ(::chmod(at.c_str(), 0755), 0); }, true},
      {"removed", "gone.txt", [](const std::string& at) { fs::remove(at); }, true},
      {"in a folder, untouched", "sub/deep.txt", [](const std::string&) {}, false},
  };
  for (const Case& c : cases) write(work_tree + "/" + c.path, "user's\n", 0644);
  fs::create_directories(folder);
  SetAside aside(work_tree, folder, SetAside::Mode::Copy);
  for (const Case& c : cases) ASSERT_TRUE(aside.move(c.path)) << c.what;
  for (const Case& c : cases) c.git(work_tree + "/" + c.path);

  std::vector<std::string> expected;
  for (const Case& c : cases)
    if (c.kept) expected.push_back(c.path);
  EXPECT_EQ(aside.put_back(), expected);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fs::exists(folder + "/" + c.path), c.kept);
    if (c.kept) {
      EXPECT_EQ(entries_below(folder)[c.path], "420 file user's\n");
    }
  }
  EXPECT_FALSE(fs::exists(folder + "/sub"));
}

}  // namespace
}  // namespace tw::git::operations
