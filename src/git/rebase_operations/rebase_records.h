// The records of rebases as they are stored in "rebase-operations.json" and
// "rebase-push-states.json" and carried in answers: one rebase with its interactive plan, a
// rewritten published branch awaiting a force push, and the answer of the rebase commands.
// Keys are written in the order declared here; absent optional values are written as null.
// They share the file store and the field rules of the merge records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/operations/set_aside.h"

namespace tw::git::rebases {

enum class RebaseTodoAction : std::uint8_t { Pick, Reword, Edit, Squash, Fixup, Drop };

// "pick", "reword", "edit", "squash", "fixup" or "drop".
std::string_view action_word(RebaseTodoAction action);
// Only those exact words.
std::optional<RebaseTodoAction> action_from_word(std::string_view word);

struct RebaseTodoItem {
  std::string hash;
  RebaseTodoAction action = RebaseTodoAction::Pick;
  std::string message;  // "" when the plan gave none

  bool operator==(const RebaseTodoItem&) const = default;
};

struct RebaseOperation {
  std::string operation_id;
  std::string repository_id;
  std::string repository_path;
  std::string branch_to_rewrite;
  std::string base_branch;
  std::string original_workspace_branch;
  std::optional<std::string> temporary_worktree_path;
  std::uint64_t started_at = 0;
  std::string status;
  std::string source_head_before;
  std::string base_head_before;
  bool isolated = false;
  std::optional<std::string> failure_detail;
  std::optional<std::string> upstream;
  std::optional<std::string> upstream_head_before;
  std::uint32_t published_commits = 0;
  std::optional<std::string> current_commit;
  std::optional<std::uint32_t> applied_commits;
  std::optional<std::uint32_t> total_commits;
  bool interactive = false;
  std::optional<std::vector<RebaseTodoItem>> interactive_todo;

  bool operator==(const RebaseOperation&) const = default;
};

struct RebasePushState {
  std::string repository_id;
  std::string repository_path;
  std::string branch;
  std::string upstream;
  std::string remote_head_before;
  std::string local_head_after;
  std::uint32_t rewritten_commits = 0;
  std::uint64_t recorded_at = 0;

  bool operator==(const RebasePushState&) const = default;
};

using operations::SetAsideFiles;

struct RebaseOperationResult {
  std::string status;
  std::string output;
  std::optional<RebaseOperation> operation;
  // What the abort moved aside ("setAside" in the answer, only when it moved something): the
  // window tells the user where their files went on this field, never on the output's words.
  std::optional<SetAsideFiles> set_aside = std::nullopt;
};

Json to_json(const RebaseTodoItem& item);
Json to_json(const RebaseOperation& operation);
Json to_json(const RebasePushState& state);
Json to_json(const RebaseOperationResult& result);

// Readers by the rules of each key; the error describes the first fault.
Result<RebaseTodoItem> rebase_todo_item_from_json(const Json& object);
Result<RebaseOperation> rebase_operation_from_json(const Json& object);
Result<RebasePushState> rebase_push_state_from_json(const Json& object);

}  // namespace tw::git::rebases
