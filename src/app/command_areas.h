// The command areas. Each area's commands.cpp holds its rows of the command table next to the
// bodies they name, so a new command is one edit there; a new area adds its line here and in
// command_table.cpp.
#pragma once

#include <span>

#include "command/command.h"

namespace tw::startup {
std::span<const CommandDef> command_rows();
}  // namespace tw::startup

namespace tw::git {
std::span<const CommandDef> reading_command_rows();
std::span<const CommandDef> working_tree_command_rows();
std::span<const CommandDef> branch_command_rows();
std::span<const CommandDef> remote_command_rows();
std::span<const CommandDef> worktree_command_rows();
std::span<const CommandDef> merge_command_rows();
std::span<const CommandDef> rebase_command_rows();
std::span<const CommandDef> rebase_status_command_rows();
}  // namespace tw::git

namespace tw::workspace {
std::span<const CommandDef> command_rows();
}  // namespace tw::workspace

namespace tw::desktop {
std::span<const CommandDef> command_rows();
}  // namespace tw::desktop

namespace tw::watcher {
std::span<const CommandDef> command_rows();
}  // namespace tw::watcher

namespace tw::terminal {
std::span<const CommandDef> command_rows();
}  // namespace tw::terminal

namespace tw::credentials {
std::span<const CommandDef> command_rows();
}  // namespace tw::credentials

namespace tw::updater {
std::span<const CommandDef> command_rows();
}  // namespace tw::updater

namespace tw::github {
std::span<const CommandDef> command_rows();
std::span<const CommandDef> pull_request_command_rows();
}  // namespace tw::github

namespace tw::gitlab {
std::span<const CommandDef> command_rows();
}  // namespace tw::gitlab

namespace tw::bitbucket {
std::span<const CommandDef> command_rows();
}  // namespace tw::bitbucket
