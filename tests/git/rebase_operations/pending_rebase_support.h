// Scaffolding for the tests of recorded rebases: the repository of the merge tests with a
// local bare repository as its remote "origin" over a file:// URL, a branch "feature"
// published there, records written straight into the rebase operation file, and rebases
// started, stopped, finished or aborted with plain Git as a user would in a terminal.
#pragma once

#include <string>
#include <vector>

#include "../merge_operations/merge_test_support.h"
#include "git/operation_files.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::rebasetest {

using namespace mergetest;
using git::rebases::RebaseOperation;
using git::rebases::RebasePushState;

class RecordedRebaseTest : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    env.set("GIT_EDITOR", "true");
    git_out(dir.path(), {"clone", "-q", "--bare", repo, "origin.git"});
    git_out(repo, {"remote", "add", "origin", origin_url()});
    git_out(repo, {"fetch", "-q", "origin"});
  }

  std::string origin_url() const { return "file://" + (dir / "origin.git"); }
  std::string remote_tip(const std::string& branch) {
    return trimmed(git_out(dir / "origin.git", {"rev-parse", "refs/heads/" + branch}));
  }

  // "feature" from main with three commits, the first two published on origin/feature (its
  // upstream) and the second changing a.txt; then main changes a.txt the other way. Leaves
  // "feature" checked out when `check_out` holds, else "main".
  void published_feature(bool check_out = true) {
    git_out(repo, {"checkout", "-q", "-b", "feature"});
    commit_files(repo, {{"f1.txt", "uno\n"}}, "f1");
    commit_files(repo, {{"a.txt", "one\nFEATURE\nthree\n"}}, "f2");
    git_out(repo, {"push", "-q", "-u", "origin", "feature"});
    commit_files(repo, {{"f3.txt", "tres\n"}}, "f3");
    git_out(repo, {"checkout", "-q", "main"});
    commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main change");
    if (check_out) git_out(repo, {"checkout", "-q", "feature"});
  }

  // The record the start of a rebase of "feature" onto "main" leaves, made from the branches
  // as they are now.
  RebaseOperation record(const std::string& operation_id, bool isolated = false) {
    RebaseOperation op;
    op.operation_id = operation_id;
    op.repository_id = git::repository_id(repo);
    op.repository_path = repo;
    op.branch_to_rewrite = "feature";
    op.base_branch = "main";
    op.original_workspace_branch = trimmed(git_out(repo, {"branch", "--show-current"}));
    op.started_at = 1700000000000;
    op.status = "rebasing";
    op.source_head_before = tip("feature");
    op.base_head_before = tip("main");
    op.isolated = isolated;
    if (isolated)
      op.temporary_worktree_path = git::rebases::rebase_worktree_folder(data_dir, op.repository_id, operation_id);
    if (git_status(repo, {"rev-parse", "-q", "--verify", "refs/remotes/origin/feature"}) == 0) {
      op.upstream = "origin/feature";
      op.upstream_head_before = trimmed(git_out(repo, {"rev-parse", "refs/remotes/origin/feature"}));
      op.published_commits = 2;
    }
    return op;
  }

  void store(const RebaseOperation& op) {
    auto stored = git::rebases::store_rebase_operation(data_dir, op);
    ASSERT_TRUE(stored) << stored.error();
  }
  std::vector<RebaseOperation> stored_records() {
    auto all = git::rebases::load_rebase_operations(data_dir);
    EXPECT_TRUE(all) << all.error();
    return all ? all.value() : std::vector<RebaseOperation>{};
  }
  std::vector<RebasePushState> push_states() {
    auto all = git::rebases::load_rebase_push_states(data_dir);
    EXPECT_TRUE(all) << all.error();
    return all ? all.value() : std::vector<RebasePushState>{};
  }

  Result<Json> pending(const std::string& path) { return app.call("get_pending_rebase", Json{{"repoPath", path}}); }
  Result<Json> pending() { return pending(repo); }

  // `git rebase main` in `folder`, stopped by the conflict of the second commit.
  void rebase_stops_in(const std::string& folder) {
    ASSERT_NE(git_status(folder, {"rebase", "main"}), 0) << "the second commit conflicts";
  }
  void resolve_in(const std::string& folder) {
    write_file(folder + "/a.txt", "one\nBOTH\nthree\n");
    git_out(folder, {"add", "a.txt"});
  }
  void finish_in(const std::string& folder) {
    resolve_in(folder);
    git_out(folder, {"rebase", "--continue"});
  }
  bool git_lists_worktree(const std::string& folder) {
    return git_out(repo, {"worktree", "list", "--porcelain"}).find("worktree " + folder + "\n") != std::string::npos;
  }
};

}  // namespace tw::rebasetest
