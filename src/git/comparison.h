// Comparing two branches or two commits: commits on each side only, the files that differ
// and the unified diff from the left side to the right side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/name_status.h"
#include "git/runner.h"

namespace tw::git {

struct BranchComparison {
  std::string left_branch;
  std::string right_branch;
  std::uint32_t left_only_commits = 0;
  std::uint32_t right_only_commits = 0;
  std::vector<ChangedFile> files;
  std::string diff;
};

std::string invalid_commit_count_error();

// The full reference name that stands for one side: refs/heads/<name> for a local branch,
// refs/remotes/<name> for a present remote-tracking branch; or the side's message.
Result<std::string> ensure_comparison_branch(std::string_view root, const std::string& name, GitRunner& git);

Result<BranchComparison> compare_revisions(std::string_view root, const std::string& left, const std::string& right,
                                           std::string left_label, std::string right_label);

// In a repository root already resolved (the dispatcher's repository argument).
Result<BranchComparison> compare_branches(const std::string& root, const std::string& left, const std::string& right,
                                          GitRunner& git);
Result<BranchComparison> compare_commits(const std::string& root, const std::string& left, const std::string& right,
                                         GitRunner& git);

Json to_json(const BranchComparison& comparison);

}  // namespace tw::git
