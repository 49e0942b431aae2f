// Scaffolding for the merge tests: a repository with a local identity, Git's global settings
// confined to a throwaway home (with the settings users commonly have that change Git's
// output), and the application data folder pointed at a temporary folder.
#pragma once

#include <string>
#include <vector>

#include "../working_tree/working_tree_support.h"
#include "core/json.h"

namespace tw::mergetest {

using namespace gittest;

class MergeTest : public wttest::WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    env.set("XDG_DATA_HOME", data_home);
    init_with_identity(repo);
    commit_files(repo, {{"a.txt", "one\ntwo\nthree\n"}}, "first");
  }

  // Commits the files on `branch` (created from the current commit when missing) and comes
  // back to the branch that was checked out.
  std::string commit_on(const std::string& branch, const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& message) {
    std::string back = trimmed(git_out(repo, {"branch", "--show-current"}));
    if (git_status(repo, {"rev-parse", "--verify", "-q", "refs/heads/" + branch}) != 0)
      git_out(repo, {"branch", branch});
    git_out(repo, {"checkout", "-q", branch});
    std::string hash = commit_files(repo, files, message);
    git_out(repo, {"checkout", "-q", back});
    return hash;
  }

  // "feature" with f1 to f4, each adding its own file ("Feature step 1" to 4), and main moved
  // on past where feature started; the feature's hashes, oldest first.
  std::vector<std::string> four_step_feature() {
    std::vector<std::string> hashes;
    for (int i = 1; i <= 4; ++i) {
      const std::string name = "f" + std::to_string(i);
      hashes.push_back(commit_on("feature", {{name + ".txt", name + "\n"}}, "Feature step " + std::to_string(i)));
    }
    commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
    return hashes;
  }

  std::string tip(const std::string& branch) { return trimmed(git_out(repo, {"rev-parse", "refs/heads/" + branch})); }

  Json args(const std::string& source, const std::string& target) {
    return Json{{"repoPath", repo}, {"sourceBranch", source}, {"targetBranch", target}};
  }

  std::string merge_file() const { return data_dir + "/merge-operations.json"; }
  bool merge_file_exists() const { return fs::exists(merge_file()); }

  std::string data_home = dir / "data";
  std::string data_dir = data_home + "/com.mosslantern.app";
};

}  // namespace tw::mergetest
