// The repository-reading commands served to the interface.
#pragma once

#include "app/command.h"

namespace tw::git {

// These ten handlers share one signature because kCommandRows in git/command_rows.h stores their
// addresses in a single column. This one reads its repository from the "path" argument.
Result<Json> cmd_inspect_repository(const CommandContext& ctx);
Result<Json> cmd_current_head(const CommandContext& ctx);
Result<Json> cmd_list_history(const CommandContext& ctx);
// The answer is JSON or an error, as for its neighbours; its row passes just "repoPath".
Result<Json> cmd_list_remotes(const CommandContext& ctx);
Result<Json> cmd_get_commit_detail(const CommandContext& ctx);
Result<Json> cmd_get_commit_file_diff(const CommandContext& ctx);
Result<Json> cmd_compare_branches(const CommandContext& ctx);
Result<Json> cmd_compare_commits(const CommandContext& ctx);
Result<Json> cmd_get_file_diff(const CommandContext& ctx);
Result<Json> cmd_get_file_preview(const CommandContext& ctx);

}  // namespace tw::git
