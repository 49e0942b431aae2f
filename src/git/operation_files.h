// Reading the pending merge and rebase operations that the merge and rebase commands keep
// in the application data folder ("merge-operations.json", "rebase-operations.json"), for
// the commands that must not move a branch such an operation still needs. Nothing here
// writes; a missing file means no operation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tw::git {

inline constexpr std::string_view kMergeOperationsFile = "merge-operations.json";
inline constexpr std::string_view kRebaseOperationsFile = "rebase-operations.json";

// The 16 lower-case hexadecimal digits naming a repository in the operation files: SipHash-1-3
// (zero keys) of the path text as received, lower-cased, followed by the byte 0xFF.
std::string repository_id(std::string_view path_text);

// What the branch checks need of a stored operation. For a rebase, `source` is the branch
// being rewritten and `target` its base branch.
struct StoredOperation {
  std::string operation_id;
  std::string repository_id;
  std::string repository_path;
  std::string source;
  std::string target;
  std::string status;
  std::optional<std::string> temporary_worktree_path;
};

// Every record of the file in file order; empty when the file does not exist. A file that is
// unreadable or not an array of well-formed records is reported, never read in part.
Result<std::vector<StoredOperation>> load_stored_merges(std::string_view data_dir);
Result<std::vector<StoredOperation>> load_stored_rebases(std::string_view data_dir);

// True when a merge of the repository named by `repo_path` (the command's argument as
// received) is neither "completed" nor "aborted" and has one of `names` as its source or
// target branch. An empty list of names gives false.
Result<bool> pending_merge_uses_branch(std::string_view data_dir, std::string_view repo_path,
                                       const std::vector<std::string>& names);

// The last stored rebase of the repository, whatever its status, or none.
Result<std::optional<StoredOperation>> find_stored_rebase(std::string_view data_dir, std::string_view repo_path);

}  // namespace tw::git
