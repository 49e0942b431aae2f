// The record of one merge as it is stored in "merge-operations.json" and carried in answers,
// and the answer of the merge commands. Keys are written in the order declared here; absent
// optional values are written as null, never left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/operations/set_aside.h"

namespace tw::git::merges {

// Status words a merge record holds. Kept as text: a word read from a file that is none of
// these is kept and written back unchanged.
inline constexpr std::string_view kMergePreparing = "preparing";
inline constexpr std::string_view kMergeMerging = "merging";
inline constexpr std::string_view kMergeConflicted = "conflicted";
inline constexpr std::string_view kMergeReadyToContinue = "ready-to-continue";
inline constexpr std::string_view kMergeCompleted = "completed";
inline constexpr std::string_view kMergeFailed = "failed";
inline constexpr std::string_view kMergeAborted = "aborted";
// Only answered by the pending check, never stored: a Git still works in the merge's worktree
// (left running by a process of the application that was killed) and nothing may be done yet.
inline constexpr std::string_view kMergeWaiting = "waiting";

struct MergeOperation {
  std::string operation_id;
  std::string repository_id;
  std::string repository_path;  // the repository path text the record was made for
  std::string source_branch;
  std::string target_branch;
  std::string original_workspace_branch;
  std::optional<std::string> temporary_worktree_path;  // isolated merges only
  std::uint64_t started_at = 0;                        // Unix milliseconds
  std::string status;
  std::string target_head_before;
  bool isolated = false;
  std::optional<std::string> failure_detail;
  // In place: the tree the merge stages, its clean result as computed before Git ran; absent
  // for an isolated merge and where it was not known (conflicts, or a Git that could not tell).
  std::optional<std::string> staged_tree;

  bool operator==(const MergeOperation&) const = default;
};

Json to_json(const MergeOperation& operation);

// Reads one stored record: required keys must be present with their type, optional ones may
// be missing or null, unknown keys are ignored. The error describes the first fault.
Result<MergeOperation> merge_operation_from_json(const Json& object);

// The answer of the merge commands: the status word when the command answers, Git's output
// or conflict message, and the record (none when the command worked on Git's state alone).
struct MergeOperationResult {
  std::string status;
  std::string output;
  std::optional<MergeOperation> operation;
  // What a way out kept out of Git's reach ("setAside" in the answer, only when it kept
  // something): the window tells the user where it went on this field.
  std::optional<operations::SetAsideFiles> set_aside = std::nullopt;
};

Json to_json(const MergeOperationResult& result);

// A fresh record in status "preparing" with a new operation identifier, the repository
// identifier of `repo_path` (the command's argument as received) and the current time.
MergeOperation new_merge_operation(std::string_view repo_path, std::string_view source, std::string_view target,
                                   std::string_view workspace_branch, std::string_view target_head, bool isolated,
                                   std::optional<std::string> worktree_folder);

}  // namespace tw::git::merges
