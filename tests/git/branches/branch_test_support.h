// Repositories for the branch and tag tests: a bare repository as remote ("origin", reached
// through a file:// URL) and a clone of it to work in.
#pragma once

#include <string>

#include "../git_test_support.h"

namespace tw::gittest {

struct ClonedRepo {
  TempDir dir;
  std::string remote = dir / "remote.git";  // bare
  std::string seed = dir / "seed";          // pushes new commits to the remote
  std::string root = dir / "repo";          // the clone under test

  ClonedRepo() {
    init_repo(seed);
    commit_files(seed, {{"a.txt", "one\n"}}, "first");
    git_out(dir.path(), {"init", "-q", "--bare", "-b", "main", remote});
    git_out(seed, {"remote", "add", "origin", "file://" + remote});
    git_out(seed, {"push", "-q", "origin", "main"});
    git_out(dir.path(), {"clone", "-q", "file://" + remote, root});
  }
};

}  // namespace tw::gittest
