// The stored rebase records ("rebase-operations.json"), the push states of rewritten published
// branches ("rebase-push-states.json"), the ownership check of isolated rebases' worktrees, the
// folders of the interactive-rebase editor files, and the rebase coordinator's diagnostic
// lines. The same rules as for merges: file order kept, stored records go to the end, lookups
// take the last match, a damaged file makes every operation fail before anything is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"

namespace tw::git::rebases {

inline constexpr std::string_view kRebaseWorktreesFolder = "rebase-worktrees";
inline constexpr std::string_view kRebaseEditorsFolder = "rebase-editors";

Result<std::vector<RebaseOperation>> load_rebase_operations(std::string_view data_dir);
Status save_rebase_operations(std::string_view data_dir, const std::vector<RebaseOperation>& operations);
Result<std::optional<RebaseOperation>> find_rebase_operation(std::string_view data_dir, std::string_view repo_path,
                                                             const std::optional<std::string>& operation_id);
Status store_rebase_operation(std::string_view data_dir, RebaseOperation operation);
Status remove_rebase_operation(std::string_view data_dir, std::string_view operation_id);

Result<std::vector<RebasePushState>> load_rebase_push_states(std::string_view data_dir);
Status save_rebase_push_states(std::string_view data_dir, const std::vector<RebasePushState>& states);
// Replaces every state of the same repository and branch, placed at the end.
Status record_rebase_push_state(std::string_view data_dir, RebasePushState state);
// The last state of that repository identifier and branch, or none.
Result<std::optional<RebasePushState>> find_rebase_push_state(std::string_view data_dir, std::string_view repository_id,
                                                              std::string_view branch);
// Drops every state of that repository identifier and branch; the file is rewritten anyway.
Status remove_rebase_push_state(std::string_view data_dir, std::string_view repository_id, std::string_view branch);

// "{data}/rebase-worktrees/{repositoryId}/{operationId}".
std::string rebase_worktree_folder(std::string_view data_dir, std::string_view repository_id,
                                   std::string_view operation_id);
// The recorded worktree folder when it is exactly that place, else the refusal message.
Result<std::string> owned_rebase_worktree(std::string_view data_dir, const RebaseOperation& operation);

// "{data}/rebase-editors/{operationId}" for an identifier of ASCII letters, digits and "-";
// neither created nor tested.
Result<std::string> rebase_editor_dir(std::string_view data_dir, std::string_view operation_id);
// Deletes an interactive rebase's editor folder (a missing one is fine), then the
// "rebase-editors" folder when it has become empty.
Status remove_rebase_editor(std::string_view data_dir, const RebaseOperation& operation);

// "[mosslantern][rebase] operation={} branch={} base={} status={} event={} detail={}".
std::string rebase_event_line(const RebaseOperation& operation, std::string_view event, std::string_view detail);
void log_rebase_event(const RebaseOperation& operation, std::string_view event, std::string_view detail);

}  // namespace tw::git::rebases
