// The workspace persistence, saved repository and repository creation commands.
#pragma once

#include "app/command.h"

namespace tw::workspace {

// The optional key of the `state` argument that orders saves from the interface.
inline constexpr const char* kSaveSequenceKey = "saveSequence";

Result<Json> cmd_load_workspace_state(const CommandContext& ctx);
Result<Json> cmd_save_workspace_state(const CommandContext& ctx);
Result<Json> cmd_list_saved_repositories(const CommandContext& ctx);
Result<Json> cmd_remember_repository(const CommandContext& ctx);
Result<Json> cmd_forget_repository(const CommandContext& ctx);
Result<Json> cmd_init_repository(const CommandContext& ctx);

}  // namespace tw::workspace
