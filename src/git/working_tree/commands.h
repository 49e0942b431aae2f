// The working-tree and commit commands as the dispatcher runs them: each decodes nothing
// itself (the command layer has) and answers null, a text or a record.
#pragma once

#include "app/command.h"

namespace tw::git {

// Files, hunks and folders.
Result<Json> cmd_stage_file(const CommandContext& ctx);
Result<Json> cmd_unstage_file(const CommandContext& ctx);
Result<Json> cmd_unstage_all_files(const CommandContext& ctx);
Result<Json> cmd_discard_file(const CommandContext& ctx);
Result<Json> cmd_apply_file_hunk(const CommandContext& ctx);
Result<Json> cmd_discard_file_hunk(const CommandContext& ctx);
Result<Json> cmd_change_repository_folder(const CommandContext& ctx);

// Conflicts.
Result<Json> cmd_get_conflict_versions(const CommandContext& ctx);
Result<Json> cmd_resolve_conflict(const CommandContext& ctx);
Result<Json> cmd_write_conflict_result(const CommandContext& ctx);

// Commits and identity.
Result<Json> cmd_commit_changes(const CommandContext& ctx);
Result<Json> cmd_edit_commit_message(const CommandContext& ctx);
Result<Json> cmd_get_global_commit_identity(const CommandContext& ctx);
Result<Json> cmd_save_global_commit_identity(const CommandContext& ctx);

// Stashes.
Result<Json> cmd_create_stash(const CommandContext& ctx);
Result<Json> cmd_list_stashes(const CommandContext& ctx);
Result<Json> cmd_apply_stash(const CommandContext& ctx);
Result<Json> cmd_pop_stash(const CommandContext& ctx);
Result<Json> cmd_drop_stash(const CommandContext& ctx);

// History operations.
Result<Json> cmd_revert_commit(const CommandContext& ctx);
Result<Json> cmd_cherry_pick_commit(const CommandContext& ctx);
Result<Json> cmd_continue_cherry_pick(const CommandContext& ctx);
Result<Json> cmd_abort_cherry_pick(const CommandContext& ctx);
Result<Json> cmd_reset_to_commit(const CommandContext& ctx);

}  // namespace tw::git
