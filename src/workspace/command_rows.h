// The workspace persistence, saved repository and repository creation commands as rows of
// the command table.
#pragma once

#include "app/command.h"
#include "workspace/commands.h"

namespace tw::workspace {

using enum ArgType;
using enum Mode;

// Binds each command name to its handler, together with its mode and the arguments it declares. An
// argument name here must match the key its handler asks for: cmd_init_repository reads
// "repositoryName" with a.str, for example, so renaming it in one place alone would break the
// lookup.
inline constexpr CommandDef kCommandRows[] = {
    {"load_workspace_state", AsyncPool, {}, {}, &cmd_load_workspace_state},
    {"save_workspace_state", AsyncPool, {}, {{"state", Record}}, &cmd_save_workspace_state},
    {"list_saved_repositories", AsyncPool, {}, {}, &cmd_list_saved_repositories},
    {"remember_repository", Sync, {}, {{"path", String}, {"name", String}}, &cmd_remember_repository},
    {"forget_repository", Sync, {}, {{"path", String}}, &cmd_forget_repository},
    {"init_repository", Sync, {},
     {{"destination", String}, {"repositoryName", String}, {"initialBranchName", String}, {"includeReadme", Bool},
      {"gitignoreTemplate", OptString}, {"licenseTemplate", OptString}, {"licenseYear", U16},
      {"copyrightHolder", OptString}},
     &cmd_init_repository},
};

}  // namespace tw::workspace
