// Starting rebases. Every start analyses the rebase again, checks an interactive plan against
// the commits to replay, refuses while another recorded operation uses the repository, and
// records the rebase in the operation file before Git runs. A rebase of the branch checked
// out in the workspace runs there; any other branch is rebased in a temporary worktree
// (isolated_rebase.h). Git's result becomes one of four outcomes: completed (the record is
// removed again), ready to continue or conflicted (the record stays for continue, skip and
// abort), or failed (an error with Git's text; the rebase is aborted and nothing is left
// pending, rebase_outcome.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

// What a start asks for: the repository argument as the command received it (records are
// keyed by that text), its root as the dispatcher resolved it, the two branch names and, for an
// interactive rebase, the plan.
struct RebaseRequest {
  std::string repo_path;
  std::string root;
  std::string source;
  std::string base;
  std::optional<std::vector<RebaseTodoItem>> plan;
};

// The values a start knows before it records the rebase.
struct RebaseStartFacts {
  std::string workspace_branch;
  std::string source_head;
  std::string base_head;
  std::optional<std::string> upstream;
  std::optional<std::string> upstream_head;
  std::uint32_t published_commits = 0;
};

// A new record in status "preparing" with a fresh operation identifier.
RebaseOperation new_rebase_operation(const RebaseRequest& request, const RebaseStartFacts& facts, bool isolated,
                                     std::optional<std::string> worktree_folder);

// The settings every rebase run of ours pins, so a user's configuration never changes which
// steps run or which branches move: no autosquash reordering, no other branches moved along
// (rebase.updateRefs), full command words, no missing-commit check, and no editor unless the
// run gives its own.
GitArgs rebase_git_args(std::initializer_list<std::string> rest);

// Checks, records and runs the rebase. Callers hold the rebase coordinator's lock.
Result<RebaseOperationResult> start_rebase_operation(std::string_view data_dir, const RebaseRequest& request,
                                                     GitRunner& git);

}  // namespace tw::git::rebases
