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

namespace tw::git::operations {

// "{data}/{folder_name}/{repositoryId}/{operationId}", where `folder_name` is the kind's folder
// in the data folder ("merge-worktrees", "rebase-worktrees").
std::string operation_worktree_folder(std::string_view data_dir, std::string_view folder_name,
                                      std::string_view repository_id, std::string_view operation_id);

// The recorded worktree folder when it is the system's own place for that kind, repository and
// operation, else the refusal message.
Result<std::string> owned_worktree(std::string_view data_dir, std::string_view folder_name,
                                   const std::optional<std::string>& recorded, std::string_view repository_id,
                                   std::string_view operation_id);

}  // namespace tw::git::operations
