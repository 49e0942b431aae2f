// What a rebase of one local branch (the source) onto another (the base) would do, read
// without changing anything: how many commits it replays, how many of those are already on
// the source's upstream, whether the source is the branch checked out in the workspace (then
// the rebase runs there) or not (then it runs in a temporary worktree), and whether anything
// forbids it now. The previews answer it, and every rebase start repeats it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/operations/operation_branches.h"
#include "git/runner.h"

namespace tw::git::rebases {

struct RebasePreview {
  std::string source_branch;
  std::string base_branch;
  std::string workspace_branch;
  std::uint32_t commits_to_reapply = 0;
  std::uint32_t published_commits = 0;
  // "ready", "dirty", "up-to-date", "unavailable", "incompatible" or "same-branch".
  std::string status;
  bool workspace_dirty = false;
  bool source_is_workspace = false;
  bool requires_isolated_worktree = false;
  std::optional<std::string> source_worktree_path;
  bool can_rebase = false;
  std::optional<std::string> unavailable_reason;
};

Json to_json(const RebasePreview& preview);

// The answer of a preview when another recorded operation stands in the way: the analysis
// with status "incompatible" and the reason, every count and flag kept.
void mark_blocked_by_pending_operation(RebasePreview& preview);

// "merge" or "rebase" when Git is in the middle of one in `folder`; never fails.
std::optional<std::string> merge_or_rebase_in_progress(std::string_view folder, GitRunner& git);

// A count printed by `git rev-list --count`: white space trimmed, an optional "+", digits
// only, at most 4294967295; else `message`.
Result<std::uint32_t> read_commit_count(std::string_view output, const std::string& message);

// The rev-list selection of the commits a rebase of `branch` onto `base` replays, as Git
// selects them for its own list of steps: the commits of `branch` not in `base`, merges left
// out, and a commit whose change `base` already has (a cherry-pick of it) left out too.
GitArgs replayed_commits_args(std::string_view base, std::string_view branch);

// How many commits the rebase replays (replayed_commits_args).
Result<std::uint32_t> count_commits_to_reapply(std::string_view root, std::string_view base, std::string_view branch,
                                               GitRunner& git);

// The upstream the local branch list names for `branch`, as recorded; none when the branch
// has none or is not listed.
Result<std::optional<std::string>> branch_upstream(std::string_view root, std::string_view branch, GitRunner& git);

// How many of the commits the rebase replays are already reachable from `upstream`, the
// branch's upstream; 0 without one.
Result<std::uint32_t> count_published_commits(std::string_view root, std::string_view branch, std::string_view base,
                                              const std::optional<std::string>& upstream,
                                              std::uint32_t commits_to_reapply, GitRunner& git);

// The preview with the branches it was read from: a start takes both down, so nothing the
// analysis read is asked of Git again.
struct RebaseAnalysis {
  RebasePreview preview;
  operations::OperationBranches branches;
};
Result<RebaseAnalysis> analyse_rebase_branches(std::string_view root, std::string_view source, std::string_view base,
                                               GitRunner& git);

// The preview of rebasing `source` onto `base` in the repository at `root`.
Result<RebasePreview> analyze_rebase(std::string_view root, std::string_view source, std::string_view base,
                                     GitRunner& git);

}  // namespace tw::git::rebases
