// Scaffolding for the workspace and watcher tests: throwaway folders, a private application
// data folder, file helpers and plain git runs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../git/git_test_support.h"
#include "platform/git_lookup.h"
#include "platform/process.h"

namespace tw::wstest {

namespace fs = std::filesystem;

using TempDir = gittest::TempDir;

// Points the application data folder at a fresh temporary folder for one test.
class DataHome {
 public:
  // The old value is copied before setenv runs, since that call may invalidate the pointer getenv
  // returned. The environment belongs to the whole process, so code on every thread sees the
  // change.
  DataHome() {
    if (const char* old = ::getenv("XDG_DATA_HOME")) saved_ = old;
    ::setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
  }
  // A variable that was set but empty comes back empty, while one that was unset is removed again.
  // This body runs before dir_ is destroyed.
  ~DataHome() {
    if (saved_)
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  std::string root() const { return dir_.path(); }
  std::string app_dir() const { return dir_ / "com.mosslantern.app"; }
  std::string file(const std::string& name) const { return app_dir() + "/" + name; }

 private:
  TempDir dir_;
  std::optional<std::string> saved_;
};

inline std::string read_file(const std::string& path) {
  // A file that can't be opened reads as an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& contents) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so a reader sees the contents at
  // once. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << contents;
}

inline unsigned mode_of(const std::string& path) {
  // Zeroed so that a failed stat gives mode 0.
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Drops the file type bits: 0100600 becomes 0600.
  return info.st_mode & 0777;
}

// Runs git in `cwd`; the trimmed standard output.
inline std::string git(const std::string& cwd, std::vector<std::string> args) {
  platform::ChildSpec spec;
  spec.program = platform::find_git_executable();
  spec.args = std::move(args);
  spec.cwd = cwd;
  // A fixed identity lets commits work without a user's git configuration.
  spec.env_set = {{"GIT_AUTHOR_NAME", "T"},
                  {"GIT_AUTHOR_EMAIL", "t@e"},
                  {"GIT_COMMITTER_NAME", "T"},
                  {"GIT_COMMITTER_EMAIL", "t@e"}};
  auto out = platform::run_child(spec);
  // A failed run marks the test as failed with git's error text, but the function still returns
  // the output.
  EXPECT_EQ(out.exit_code, 0) << out.err;
  std::string text = out.out;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

inline std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Directory iteration has no specified order, so sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tw::wstest
