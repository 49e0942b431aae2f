// The stored merge records ("merge-operations.json" in the application data folder): load,
// save, find, store and remove, the pending-merge test of the branch commands, and the place
// of isolated merges' worktrees with its ownership check. Records
// are kept in file order; a stored record always goes to the end, and lookups take the last
// match, so the record found for a repository is the one stored most recently. Every
// operation passes the file's messages on unchanged; a damaged file makes every one of them
// fail before anything is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/merge_operations/merge_operation.h"

namespace tw::git::merges {

inline constexpr std::string_view kMergeWorktreesFolder = "merge-worktrees";

// Every record in file order; empty when the file does not exist.
Result<std::vector<MergeOperation>> load_merge_operations(std::string_view data_dir);

// Rewrites the whole file with `operations`.
Status save_merge_operations(std::string_view data_dir, const std::vector<MergeOperation>& operations);

// The last record of the repository named by `repo_path` (the path text as the command
// received it) and, when `operation_id` is given, with exactly that identifier; whatever its
// status.
Result<std::optional<MergeOperation>> find_merge_operation(std::string_view data_dir, std::string_view repo_path,
                                                           const std::optional<std::string>& operation_id);

// Replaces every record with the same identifier by `operation`, placed at the end. When the
// file cannot be loaded, nothing is written and the record is dropped.
Status store_merge_operation(std::string_view data_dir, MergeOperation operation);

// Drops every record with that identifier and rewrites the file (also when none was there).
// With `remove_if_empty`, a file left without records is removed instead.
Status remove_merge_operation(std::string_view data_dir, std::string_view operation_id, bool remove_if_empty = false);

// Whether the file of records exists.
bool merge_operations_file_exists(std::string_view data_dir);

// True when a record of the repository whose status is neither "completed" nor "aborted"
// ("failed" and unknown words count as pending) has one of `names` as its source or target.
Result<bool> pending_merge_uses_branch(std::string_view data_dir, std::string_view repo_path,
                                       const std::vector<std::string>& names);

// "{data}/merge-worktrees/{repositoryId}/{operationId}".
std::string merge_worktree_folder(std::string_view data_dir, std::string_view repository_id,
                                  std::string_view operation_id);

// The recorded worktree folder when it is exactly that place (operations::owned_worktree), else
// the refusal message.
Result<std::string> owned_merge_worktree(std::string_view data_dir, const MergeOperation& operation);

}  // namespace tw::git::merges
