// What a merge of one local branch into another would do, read without changing anything:
// how far the branches are apart, whether the target is the branch checked out in the
// workspace (then the merge runs in place) or must be merged in a temporary worktree, and
// whether anything forbids the merge now. The previews answer it, and every merge start
// repeats it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/operations/operation_branches.h"
#include "git/runner.h"

namespace tw::git::merges {

inline constexpr std::string_view kStrategyAutomatic = "automatic";
inline constexpr std::string_view kStrategyNoFastForward = "no-ff";
inline constexpr std::string_view kStrategyFastForwardOnly = "ff-only";

struct MergePreview {
  std::string source_branch;
  std::string target_branch;
  std::string workspace_branch;
  std::uint32_t commits_to_integrate = 0;
  std::uint32_t target_only_commits = 0;
  std::string status;  // "up-to-date", "fast-forward" or "merge"
  bool will_create_merge_commit = false;
  bool workspace_dirty = false;
  bool requires_isolated_worktree = false;
  std::optional<std::string> target_worktree_path;
  bool can_merge = false;
  std::optional<std::string> unavailable_reason;
};

Json to_json(const MergePreview& preview);

// "automatic", "no-ff" or "ff-only", compared byte for byte.
Status validate_merge_strategy(std::string_view strategy);

// The two numbers of `rev-list --left-right --count`: (target only, to integrate).
struct BranchDistance {
  std::uint32_t target_only = 0;
  std::uint32_t to_integrate = 0;
};
Result<BranchDistance> parse_branch_distance(std::string_view output);

// The preview with the branches it was read from: a start takes both down, so nothing the
// analysis read is asked of Git again.
struct MergeAnalysis {
  MergePreview preview;
  operations::OperationBranches branches;
};
Result<MergeAnalysis> analyse_merge_branches(std::string_view root, std::string_view source, std::string_view target,
                                             std::string_view strategy, GitRunner& git);

// The preview for merging `source` into `target` in the repository at `root`.
Result<MergePreview> analyze_merge(std::string_view root, std::string_view source, std::string_view target,
                                   std::string_view strategy, GitRunner& git);

}  // namespace tw::git::merges
