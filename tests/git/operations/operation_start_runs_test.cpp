// Every Git run of a merge or rebase start, in order, recorded while it runs on a real
// repository: the analysis reads the names, the branches and the state once, and the start
// takes what it read down to the run, so no read is made twice. Only the state read may come
// twice: before Git's own run, and after it to learn how Git ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "../../support/recording_git_runner.h"
#include "../git_test_support.h"
#include "git/merge_operations/merge_execution.h"
#include "git/rebase_operations/rebase_start.h"

namespace tw::git::operations {
namespace {

using namespace gittest;
using testing::RecordingGitRunner;

const GitArgs kStateRead = {"rev-parse",        "--git-path", "MERGE_HEAD",   "--git-path",
                            "rebase-merge",     "--git-path", "rebase-apply", "--git-path",
                            "CHERRY_PICK_HEAD", "--git-path", "REVERT_HEAD"};
const GitArgs kBranchList = {
    "for-each-ref", "--format=%(refname:lstrip=2)%09%(HEAD)%09%(objectname)%09%(upstream:short)", "refs/heads"};
const GitArgs kStatus = {"-c", "core.quotePath=false", "status", "--porcelain=v2", "--branch", "--untracked-files=all"};
const GitArgs kReplayedCount = {
    "rev-list", "--count", "--no-merges", "--cherry-pick", "--right-only", "refs/heads/main...refs/heads/tema", "--"};
const GitArgs kBaseContained = {"merge-base", "--is-ancestor", "refs/heads/main", "refs/heads/tema"};
const GitArgs kWorktreeList = {"worktree", "list", "--porcelain", "-z"};
const GitArgs kDistance = {"rev-list", "--left-right", "--count", "refs/heads/main...refs/heads/tema", "--"};

GitArgs names_checked(const char* name) { return {"check-ref-format", "--branch", name}; }

GitArgs rebase_run() {
  return {"-c",
          "core.editor=true",
          "-c",
          "rebase.autoSquash=false",
          "-c",
          "rebase.updateRefs=false",
          "-c",
          "rebase.abbreviateCommands=false",
          "-c",
          "rebase.missingCommitsCheck=ignore",
          "rebase",
          "--no-autostash",
          "refs/heads/main"};
}

// The runs of `first` and then those of `then`.
std::vector<GitArgs> joined(std::vector<GitArgs> first, const std::vector<GitArgs>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

struct StartRow {
  const char* name;
  const char* checked_out;
  std::function<bool(const std::string& repo, const std::string& data, GitRunner&)> start;
  std::vector<GitArgs> expected;  // the temporary worktree's folder written "<worktree>"
};

TEST(OperationStartRuns, AStartRunsEachGitCommandOnce) {
  auto rebase = [](const std::string& repo, const std::string& data, GitRunner& git) {
    return rebases::start_rebase_operation(data, {repo, repo, "tema", "main", std::nullopt}, git).ok();
  };
  auto merge = [](const std::string& repo, const std::string& data, GitRunner& git) {
    return merges::start_merge_operation(data, {repo, repo, "tema", "main", "automatic"}, git).ok();
  };
  const GitArgs merge_run = {"merge", "--ff", "--no-autostash", "--no-edit", "tema"};
  const GitArgs identity = {"config", "-z", "--show-scope", "--get-regexp", "^user\\.(name|email)$"};
  // The names checked and the branches listed, the first runs of every start.
  const std::vector<GitArgs> names_and_branches = {names_checked("tema"), names_checked("main"), kBranchList};
  // A completed operation's temporary worktree goes once what Git did not write there is read
  // (none here, so nothing is set aside).
  const std::vector<GitArgs> worktree_removed = {
      kWorktreeList,
      {"rev-parse", "--show-toplevel"},
      {"diff-index", "-z", "--raw", "--no-abbrev", "--no-renames", "HEAD", "--"},
      {"ls-files", "-z", "--unmerged"},
      {"ls-files", "-z", "--others", "--directory", "--no-empty-directory"},
      {"diff-index", "--cached", "-z", "--raw", "--no-abbrev", "--no-renames", "HEAD", "--"},
      {"worktree", "unlock", "<worktree>"},
      {"worktree", "remove", "--force", "--force", "<worktree>"},
      {"worktree", "prune"}};
  // The bodies' own runs: the write gate is the dispatcher's, run before a body from its row.
  const StartRow rows[] = {
      {"rebase of the checked-out branch", "tema", rebase,
       joined(names_and_branches, {kStatus, kStateRead, kReplayedCount, kBaseContained, rebase_run(), kStateRead})},
      {"rebase in a temporary worktree", "main", rebase,
       joined(joined(names_and_branches, {kStatus,
                                          kWorktreeList,
                                          kStateRead,
                                          kReplayedCount,
                                          kBaseContained,
                                          {"worktree", "add", "<worktree>", "tema"},
                                          {"rev-parse", "--verify", "HEAD"},
                                          {"rev-parse", "--verify", "--end-of-options", "refs/heads/main"},
                                          rebase_run(),
                                          kStateRead}),
              worktree_removed)},
      {"merge into the checked-out branch", "main", merge,
       joined(names_and_branches, {kStateRead,
                                   kDistance,
                                   kStatus,
                                   identity,
                                   {"diff-index", "--cached", "--quiet", "HEAD", "--"},
                                   {"merge-tree", "--write-tree", "--no-messages", "HEAD", "refs/heads/tema"},
                                   {"rev-parse", "--symbolic-full-name", "tema"},
                                   merge_run})},
      {"merge in a temporary worktree", "tema", merge,
       joined(joined(names_and_branches,
                     {kStateRead,
                      kDistance,
                      kWorktreeList,
                      kStatus,
                      identity,
                      {"worktree", "add", "<worktree>", "main"},
                      {"rev-parse", "HEAD"},
                      {"rev-parse", "--symbolic-full-name", "tema"},
                      {"-c", "core.editor=true", "merge", "--ff", "--no-autostash", "--no-edit", "tema"}}),
              worktree_removed)},
  };
  for (const StartRow& row : rows) {
    TempDir dir;
    TempDir data;
    const std::string repo = dir / "repo";
    diverged_repository(repo, row.checked_out);
    RecordingGitRunner git(system_git());
    EXPECT_TRUE(row.start(repo, data.path(), git)) << row.name;
    std::vector<GitArgs> runs = git.argument_lists();
    for (GitArgs& args : runs)
      for (std::string& arg : args)
        if (arg.starts_with(data.path())) arg = "<worktree>";
    EXPECT_EQ(runs, row.expected) << row.name;
    std::map<GitArgs, int> times;
    for (const GitArgs& args : runs) ++times[args];
    for (const auto& [args, count] : times)
      EXPECT_LE(count, args == kStateRead || args == kWorktreeList ? 2 : 1) << row.name << ": " << args.back();
  }
}

}  // namespace
}  // namespace tw::git::operations
