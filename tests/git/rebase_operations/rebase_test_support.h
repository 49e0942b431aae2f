// Scaffolding for the rebase tests: the merge tests' repository (local identity, hostile
// global settings, the data folder in a temporary place) with helpers to build branches of
// several commits, read commit messages and call the rebase commands.
#pragma once

#include <string>
#include <vector>

#include "../merge_operations/merge_test_support.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::rebasetest {

using namespace gittest;

class RebaseTest : public mergetest::MergeTest {
 protected:
  Json rebase_args(const std::string& source, const std::string& base) const {
    return Json{{"repoPath", repo}, {"sourceBranch", source}, {"baseBranch", base}};
  }
  Json repo_args(const Json& operation_id = nullptr) const {
    return Json{{"repoPath", repo}, {"operationId", operation_id}};
  }

  // One commit per message on `branch`, each adding its own file; the hashes oldest first.
  std::vector<std::string> commits_on(const std::string& branch, const std::vector<std::string>& messages) {
    std::vector<std::string> hashes;
    for (std::size_t i = 0; i < messages.size(); ++i)
      hashes.push_back(commit_on(branch, {{branch + "-" + std::to_string(hashes.size()) + ".txt", messages[i] + "\n"}},
                                 messages[i]));
    return hashes;
  }

  // Full messages of the commits of base..branch, oldest first.
  std::vector<std::string> messages(const std::string& base, const std::string& branch) {
    std::string out = git_out(repo, {"log", "-z", "--reverse", "--format=%B", base + ".." + branch});
    std::vector<std::string> list;
    std::size_t start = 0;
    while (start < out.size()) {
      std::size_t end = out.find('\0', start);
      if (end == std::string::npos) end = out.size();
      std::string message = out.substr(start, end - start);
      while (!message.empty() && message.back() == '\n') message.pop_back();
      list.push_back(message);
      start = end + 1;
    }
    return list;
  }

  std::vector<git::rebases::RebaseOperation> stored() {
    auto all = git::rebases::load_rebase_operations(data_dir);
    EXPECT_TRUE(all) << all.error();
    return all ? all.value() : std::vector<git::rebases::RebaseOperation>{};
  }

  std::string editors_dir() const { return data_dir + "/rebase-editors"; }
  std::string worktrees_dir() const { return data_dir + "/rebase-worktrees"; }
};

inline Json plan_item(const std::string& hash, const std::string& action, const std::string& message = "") {
  Json item{{"hash", hash}, {"action", action}};
  if (!message.empty()) item["message"] = message;
  return item;
}

}  // namespace tw::rebasetest
