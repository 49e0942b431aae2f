// A repository with a few branches and the worktree commands run as the interface runs them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../git_test_support.h"
#include "app/headless_app.h"
#include "core/json.h"

namespace tw::git::wttest {

using namespace gittest;

class WorktreeRepo : public ::testing::Test {
 protected:
  void SetUp() override {
    init_repo(repo);
    first = commit_files(repo, {{"a.txt", "uno\n"}}, "primero");
    git_out(repo, {"branch", "feature"});
    second = commit_files(repo, {{"a.txt", "dos\n"}}, "segundo");
    git_out(repo, {"branch", "spare"});
  }

  Result<Json> call(const std::string& name, Json args) {
    if (!args.contains("repoPath")) args["repoPath"] = repo;
    return app.call(name, std::move(args));
  }

  // The command's error; a success fails the test.
  std::string error_of(const std::string& name, const Json& args) {
    auto answer = call(name, args);
    EXPECT_FALSE(answer) << name << " " << args.dump() << " answered " << (answer ? answer.value().dump() : "");
    return answer ? std::string() : answer.error();
  }

  // What a change could have touched: the worktrees, branches and the main work tree.
  std::string snapshot() {
    return git_out(repo, {"worktree", "list", "--porcelain"}) +
           git_out(repo, {"for-each-ref", "--format=%(refname) %(objectname)"}) +
           git_out(repo, {"status", "--porcelain=v2", "--branch", "--untracked-files=all"});
  }

  std::string branch_of(const std::string& folder) { return trimmed(git_out(folder, {"symbolic-ref", "-q", "HEAD"})); }

  TempDir dir;
  std::string repo = dir / "repo";
  std::string first, second;
  HeadlessApp app;
};

}  // namespace tw::git::wttest
