// The folders the repository-argument tests resolve: a repository with one commit and a
// subfolder, a plain folder and a file beside it, and a path where nothing is.
#pragma once

#include <filesystem>
#include <string>

#include "../git/git_test_support.h"

namespace tw::testing {

struct RepositoryLayout {
  gittest::TempDir dir;
  std::string repo = dir / "repo";
  std::string sub = repo + "/inner/deeper";
  std::string plain = dir / "plain";
  std::string file = dir / "file.txt";
  std::string missing = dir / "missing";
  RepositoryLayout() {
    gittest::init_repo(repo);
    gittest::commit_files(repo, {{"inner/deeper/a.txt", "a\n"}}, "first");
    std::filesystem::create_directories(plain);
    gittest::write_file(file, "x");
  }
};

}  // namespace tw::testing
