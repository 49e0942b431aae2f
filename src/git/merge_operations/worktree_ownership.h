// The temporary worktrees of isolated merges and rebases live in the application data folder
// at "merge-worktrees/{repositoryId}/{operationId}" and "rebase-worktrees/...". Before anything removes one, its
// recorded folder must be exactly that place: no "." or ".." component, the parent folder the same folder as the
// expected one once links are resolved, and the last component the record's own operation identifier. Nothing is
// examined on disk beyond resolving the parent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/merge_operations/merge_operation.h"

namespace tw::git::merges {

inline constexpr std::string_view kMergeWorktreesFolder = "merge-worktrees";

// "{data}/merge-worktrees/{repositoryId}/{operationId}".
std::string merge_worktree_folder(std::string_view data_dir, std::string_view repository_id,
                                  std::string_view operation_id);

// The recorded worktree folder when it is the system's own, else the refusal message.
Result<std::string> owned_merge_worktree(std::string_view data_dir, const MergeOperation& operation);

// The same check for any kind: `folder_name` is the kind's folder in the data folder
// ("merge-worktrees", "rebase-worktrees").
Result<std::string> owned_worktree(std::string_view data_dir, std::string_view folder_name,
                                   const std::optional<std::string>& recorded, std::string_view repository_id,
                                   std::string_view operation_id);

}  // namespace tw::git::merges
